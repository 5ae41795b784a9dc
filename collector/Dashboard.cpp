/*
 * Builds the dashboard page as one HTML string from SQL over the events table. The database first
 * settles the requested days into a closed span; four queries then count over it, and their text
 * rows become Bars that one chart function turns into SVG. Text from events or the request goes
 * through Escape on its way into the markup. An empty result means failure, and the HTTP side
 * picks its status by how `error` begins.
 */
#include "Dashboard.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

namespace collector {
namespace {

// Works byte by byte, so UTF-8 sequences pass through unchanged. Quotes are replaced too, because
// results also land inside attributes such as data-label.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Checks the shape only: 2024-02-31 passes here and is refused later by the database's cast to
// date.
bool DayText(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

// Query hands over NULL as an empty text, which becomes 0 here; std::stoll throws on text that
// holds no number.
long long Number(const std::string& text) { return text.empty() ? 0 : std::stoll(text); }

struct Bar {
    std::string label;
    long long value = 0;
};

// A horizontal bar chart: one row per bar, its label, its bar and its number.
std::string BarChart(const std::string& id, const std::string& title,
                     const std::vector<Bar>& bars) {
    const int rowHeight = 22;
    const int labelWidth = 280;
    const int barWidth = 400;
    // An empty list keeps one row for its notice: 30 + 22 = 52 high; three bars give 96.
    const int height = 30 + rowHeight * static_cast<int>(std::max<std::size_t>(bars.size(), 1));
    // Starting at 1 avoids a division by zero when every value is 0.
    long long top = 1;
    for (const auto& b : bars) top = std::max(top, b.value);
    std::string svg = "<figure><figcaption>" + Escape(title) + "</figcaption><svg id=\"" + id +
                      "\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      std::to_string(labelWidth + barWidth + 80) + "\" height=\"" +
                      std::to_string(height) + "\" role=\"img\">";
    if (bars.empty()) svg += "<text x=\"0\" y=\"20\">no events in this span</text>";
    int y = 10;
    for (const auto& b : bars) {
        // Widths are relative to the largest value and rounded down: 50 with a top of 200 gives
        // 100, and 1 with a top of 1000 gives 0. The drawing below widens 0 to one pixel, so the
        // row still shows a mark.
        const int w =
            static_cast<int>(static_cast<double>(b.value) / static_cast<double>(top) * barWidth);
        svg += "<g class=\"bar\" data-label=\"" + Escape(b.label) + "\" data-value=\"" +
               std::to_string(b.value) + "\">";
        svg += "<text x=\"0\" y=\"" + std::to_string(y + 15) + "\">" + Escape(b.label) + "</text>";
        svg += "<rect x=\"" + std::to_string(labelWidth) + "\" y=\"" + std::to_string(y + 2) +
               "\" width=\"" + std::to_string(std::max(w, 1)) + "\" height=\"" +
               std::to_string(rowHeight - 4) + "\" fill=\"#3b7dd8\"/>";
        svg += "<text x=\"" + std::to_string(labelWidth + std::max(w, 1) + 6) + "\" y=\"" +
               std::to_string(y + 15) + "\">" + std::to_string(b.value) + "</text></g>";
        y += rowHeight;
    }
    return svg + "</svg></figure>";
}

}  // namespace

// The funnel query splits each step at its first '=': the left part is the event name, the rest
// must equal the value of some parameter, whatever its key. So stage_start=1 counts stage_start
// events with a parameter value of 1, and patient_chosen counts every event of that name.
std::vector<std::string> DefaultFunnel() {
    return {"screen_view=0-Logo", "screen_view=2-MainMenu", "patient_chosen",
            "stage_start=1",      "stage_start=2",          "stage_start=3",
            "stage_start=4",      "stage_start=5",          "stage_start=6",
            "stage_start=7",      "screen_view=7-EndScene"};
}

std::string DrawDashboard(Database& db, const DashboardQuery& query, std::string& error) {
    if ((!query.from.empty() && !DayText(query.from)) ||
        (!query.to.empty() && !DayText(query.to))) {
        error = "bad span: from and to are days, YYYY-MM-DD";
        return {};
    }
    // The span, as the database reads it (a day that is no date is refused there).
    auto span = db.Query(
        "SELECT (COALESCE(NULLIF($2, '')::date, current_date) - 29)::text, "
        "COALESCE(NULLIF($2, '')::date, current_date)::text, NULLIF($1, '')::date::text",
        {query.from, query.to}, error);
    if (!span) {
        // A well-shaped day that is not in the calendar fails the cast with a message about a
        // date; the prefix marks it as the request's fault, answered with 400.
        if (error.find("date") != std::string::npos) error = "bad span: " + error;
        return {};
    }
    // A SELECT without FROM gives exactly one row, so the index is valid. Its third column only
    // makes the database check `from`. With `to` at 2024-05-30 and `from` empty, the span starts
    // at 2024-05-01: 30 days, both ends included.
    const std::string to = (*span)[0][1];
    const std::string from = query.from.empty() ? (*span)[0][0] : query.from;
    const std::vector<std::string> days = {from, to};
    const std::string funnelJson =
        nlohmann::json(query.funnel.empty() ? DefaultFunnel() : query.funnel).dump();

    // A session is counted by its event with seq 1. Only days with events give a row, so a day
    // without them has no bar at all.
    auto perDay = db.Query(
        "SELECT day::text, count(*) FILTER (WHERE seq = 1), count(*) FILTER (WHERE name = 'crash') "
        "FROM events WHERE day BETWEEN $1::date AND $2::date GROUP BY day ORDER BY day",
        days, error);
    // A step is an event's name, or its name and the value of its parameter: NAME=VALUE.
    auto funnel = db.Query(
        "SELECT f.step, (SELECT count(*) FROM events e WHERE e.day BETWEEN $1::date AND $2::date "
        "AND e.name = split_part(f.step, '=', 1) AND (strpos(f.step, '=') = 0 OR EXISTS ("
        "SELECT 1 FROM jsonb_each_text(e.params) p WHERE p.value = "
        "substr(f.step, strpos(f.step, '=') + 1)))) "
        "FROM jsonb_array_elements_text($3::jsonb) WITH ORDINALITY AS f(step, n) ORDER BY f.n",
        {from, to, funnelJson}, error);
    // Ad events, per format: ad_request, ad_fill, ad_impression (and ad_click) with the format
    // as their "placement" parameter, and the formats' own clicks, ad_<format>_clicked and
    // ad_appopenclicked.
    auto ads = db.Query(
        "SELECT placement, kind, count(*) FROM ("
        " SELECT CASE WHEN name IN ('ad_request', 'ad_fill', 'ad_impression', 'ad_click')"
        "                  THEN COALESCE(params->>'placement', '?')"
        "             WHEN name = 'ad_appopenclicked' THEN 'appopen'"
        "             ELSE substr(name, 4, length(name) - 11) END AS placement,"
        "        CASE name WHEN 'ad_request' THEN 'requests' WHEN 'ad_fill' THEN 'fills'"
        "             WHEN 'ad_impression' THEN 'impressions' ELSE 'clicks' END AS kind"
        " FROM events WHERE day BETWEEN $1::date AND $2::date AND ("
        "   name IN ('ad_request', 'ad_fill', 'ad_impression', 'ad_click', 'ad_appopenclicked')"
        "   OR name LIKE 'ad\\_%\\_clicked')"
        ") a GROUP BY placement, kind ORDER BY placement, kind",
        days, error);
    auto crashes = db.Query(
        "SELECT params->>'reason', count(*), (array_agg(breadcrumbs ORDER BY row_id "
        "DESC))[1]::text "
        "FROM events WHERE name = 'crash' AND day BETWEEN $1::date AND $2::date "
        "GROUP BY 1 ORDER BY 2 DESC, 1 LIMIT 10",
        days, error);
    // The queries have all run by now; if several failed, `error` holds the message of the last
    // failure.
    if (!perDay || !funnel || !ads || !crashes) return {};

    std::vector<Bar> sessions, crashFree;
    long long allSessions = 0, allCrashes = 0;
    for (const auto& row : *perDay) {
        const long long s = Number(row[1]);
        const long long c = Number(row[2]);
        allSessions += s;
        allCrashes += c;
        sessions.push_back({row[0], s});
        // Crashes are counted per event and can outnumber the sessions started that day: 3
        // sessions and 5 crashes give 0, not -2.
        crashFree.push_back({row[0], std::max(0LL, s - c)});
    }
    std::vector<Bar> steps;
    for (const auto& row : *funnel) steps.push_back({row[0], Number(row[1])});
    std::map<std::string, std::map<std::string, long long>> byPlacement;
    // The SQL has already summed each pair: ad_click with placement banner and ad_banner_clicked
    // (17 characters, less 11, leaves the 6 of "banner") both count under banner and clicks.
    for (const auto& row : *ads) byPlacement[row[0]][row[1]] = Number(row[2]);
    std::vector<Bar> adBars;
    for (const auto& [placement, kinds] : byPlacement) {
        // The fixed list gives every placement its four bars in the same order, with 0 for a kind
        // that has no row.
        for (const char* kind : {"requests", "fills", "impressions", "clicks"}) {
            const auto found = kinds.find(kind);
            adBars.push_back({placement + " " + kind, found == kinds.end() ? 0 : found->second});
        }
    }
    std::vector<Bar> reasons;
    std::string crumbs;
    for (const auto& row : *crashes) {
        reasons.push_back({row[0], Number(row[1])});
        crumbs += "<li><b>" + Escape(row[0]) + "</b><ol>";
        // Missing breadcrumbs arrive as an empty text and are read as an empty list. With
        // exceptions off, bad JSON gives a discarded value that fails is_array, so the reason is
        // still listed.
        auto list = nlohmann::json::parse(row[2].empty() ? "[]" : row[2], nullptr, false);
        if (list.is_array()) {
            for (const auto& c : list) {
                if (c.is_string()) crumbs += "<li>" + Escape(c.get<std::string>()) + "</li>";
            }
        }
        crumbs += "</ol></li>";
    }

    std::string page =
        "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Pocket Clinic: "
        "players</title><style>body{font:14px sans-serif;margin:2em}figure{margin:1em 0}"
        "figcaption{font-weight:bold;margin-bottom:.3em}</style></head><body>";
    page += "<h1>Pocket Clinic: players</h1>";
    page += "<form method=\"get\">From <input type=\"date\" name=\"from\" value=\"" + Escape(from) +
            "\"> to <input type=\"date\" name=\"to\" value=\"" + Escape(to) +
            "\"> <button>Show</button></form>";
    page += "<p id=\"totals\" data-sessions=\"" + std::to_string(allSessions) +
            "\" data-crashes=\"" + std::to_string(allCrashes) + "\">" +
            std::to_string(allSessions) + " sessions with consent, " + std::to_string(allCrashes) +
            " crashes, " + Escape(from) + " to " + Escape(to) + "</p>";
    page += BarChart("sessions", "Sessions per day", sessions);
    page += BarChart("funnel", "Funnel", steps);
    page += BarChart("ads", "Ad requests, fills, impressions and clicks per format", adBars);
    page += BarChart("crashfree", "Crash-free sessions per day", crashFree);
    page += BarChart("crashes", "Top crash reasons", reasons);
    page += "<h2>Breadcrumbs of the last crash of each reason</h2><ul id=\"breadcrumbs\">" +
            crumbs + "</ul></body></html>";
    return page;
}

}  // namespace collector
