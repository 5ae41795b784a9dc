#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/AdTypes.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/consent/ConsentSdk.h"

// The platform a build behaves as: it decides the remote-configuration keys and whether RateUs
// opens the store page.
enum class BuildPlatform { Android, Ios, Editor };

// The number of publisher accounts, and so of entries in each link table.
inline constexpr std::size_t kStoreCount = 11;

// The pages that leave the app: each publisher account's privacy-policy page and developer page,
// and the app's store page (the details-page address followed by the package id).
struct StoreLinks {
    std::array<std::string, kStoreCount> privacyPolicyLinks;
    std::array<std::string, kStoreCount> developerPageLinks;
    std::string storeDetailsPage;
    std::string packageId;

    bool operator==(const StoreLinks&) const = default;
};

// What a build is set up with: shipped in share/pocket-clinic/settings.json, or another file given
// with --settings. The scene asset of the ad controller hands these to the controller's fields.
struct BuildSettings {
    int selectStore = 0;
    StoreLinks links;
    std::string adAppID;
    std::string adBannerID;
    std::string adRewardedID;
    std::string adAppOpenAdID;
    std::string adInterstitialID1;
    std::string adBannerMRECID;
    ads::AdPosition selectAdPosition = ads::AdPosition::Bottom;
    ads::AdPosition MRECBannerPosition = ads::AdPosition::Center;
    bool usingBannerAd = true;
    bool usingMREC = false;
    bool isUsingAdaptiveBanner = false;
    bool IsDebuging = false;
    // The developers' test device for the consent flow, as the consent SDK hashes it.
    std::string testDeviceHashedId;
    // Where the consent flow treats the device as being; "eea" asks for consent until answered.
    consent::DebugGeography consentDebugGeography = consent::DebugGeography::EEA;
    // For trying the error paths: the consent information update, or the form, fails.
    bool consentFailUpdate = false;
    bool consentFailForm = false;
    // How the ad network inside the game answers.
    ads::LocalAdSettings localAds;
    BuildPlatform platform = BuildPlatform::Android;
    // Where the remote configuration document is read from: a URL (https, or plain http to a
    // loopback address) or a local file path; empty for none. --remote-config overrides it.
    std::string remoteConfigUrl;
    // How often the source is asked again while the game runs, in seconds of real time.
    double remoteConfigPollSeconds = 60.0;
    // The page's only other sources: origins ("https://host[:port]", or plain http to a loopback
    // address) that its address may name with remote-config=URL; empty, the page takes none.
    std::vector<std::string> remoteConfigAllowedOrigins;
    // Where analytics events and crash reports are sent: the studio's collector (https, or plain
    // http to a loopback address); empty sends nothing.
    std::string collectorUrl;
    // For listing in the stores' family and kids categories: a grown-up answers a parental gate
    // before any link leaves the app. --family-mode turns it on.
    bool familyMode = false;
    // How many days the analytics and crash-log files are kept: at each start, a file last
    // written longer ago than that is removed.
    int dataRetentionDays = 30;

    bool operator==(const BuildSettings&) const = default;
};

// The longest retention a settings file may ask for: ten years.
constexpr int kMaxDataRetentionDays = 3650;
// The longest poll interval a settings file may ask for: a day.
inline constexpr double kMaxRemoteConfigPollSeconds = 86400.0;

// The largest settings file read; the shipped one is about 2 KiB.
inline constexpr std::size_t kMaxSettingsFileBytes = 256 * 1024;

// The values of the shipped settings file, for worlds that were given no file.
const BuildSettings& ShippedBuildSettings();

// Reads a settings file over the shipped values (a key the file leaves out keeps its shipped
// value); an unknown key is logged as one warning, which names the known key nearest to it, and
// ignored. A file that cannot be read, is not a
// JSON object or holds a value of the wrong kind gives nothing, with `error` naming the file, the
// key and the problem. Only a regular file of at most kMaxSettingsFileBytes is read (a FIFO or a
// device is refused without being read from). The pages that leave the app (privacyPolicyLinks,
// developerPageLinks, storeDetailsPage followed by packageId, localAds.clickUrl) must be https
// links the link opener takes.
std::optional<BuildSettings> LoadBuildSettings(const std::filesystem::path& file,
                                               std::string& error);
