// The tools: their icons on round tiles in each tool's colour, the tools in use on the patient
// stage by stage, the effects that mark a symptom, and the hints and drop highlights.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "scenes/ArtCatalogue.h"
#include "scenes/ArtKit.h"

namespace scenes::art {
namespace {

// Where a label sits on a round control: the square inside its ring, and on a test tube: the
// glass, narrower than the tube's box.
constexpr LabelBox kInsideRing{{0.5f, 0.5f}, {0.74f, 0.44f}};
// The test tubes' glass is 0.60 wide, from 0.20 to 0.80, and this box runs from 0.22 to 0.78, so a
// letter keeps 0.02 clear of the glass on either side. If the tubes in
// AddInjectionAndBloodTestTools are made narrower, this box has to shrink with them.
constexpr LabelBox kTubeFace{{0.5f, 0.5f}, {0.56f, 0.36f}};

// The one table of tool colours, keyed by tool name and not by sprite name. ToolBoard reads it
// through ArtCatalogue::ToolColour for the icon tiles, and AddEffectsAndHints walks it for the
// drop highlights, so a colour changed here changes both. A tool needs a row here before an icon
// can name it.
const std::map<std::string, Color>& ToolColours() {
    // Being static inside the function, the map is built on the first call and lives until the
    // program ends. That makes the returned reference safe to keep, and lets other start-up code
    // call this without depending on the order in which globals are built.
    static const std::map<std::string, Color> colours = {
        {"bp-machine", {0.90f, 0.25f, 0.25f, 1}},   {"thermometer", {1.0f, 0.55f, 0.10f, 1}},
        {"stethoscope", {0.20f, 0.55f, 0.95f, 1}},  {"oxygen-mask", {0.30f, 0.80f, 0.85f, 1}},
        {"medicine", {0.85f, 0.30f, 0.80f, 1}},     {"tourniquet", {0.95f, 0.75f, 0.10f, 1}},
        {"wipe", {0.45f, 0.80f, 0.45f, 1}},         {"drip", {0.40f, 0.55f, 0.95f, 1}},
        {"drip-bottle", {0.80f, 0.20f, 0.30f, 1}},  {"blood-bottle", {0.70f, 0.05f, 0.10f, 1}},
        {"syringe", {0.25f, 0.65f, 0.90f, 1}},      {"plate", {0.55f, 0.45f, 0.90f, 1}},
        {"laser", {0.95f, 0.20f, 0.20f, 1}},        {"green-liquid", {0.25f, 0.85f, 0.30f, 1}},
        {"blue-dropper", {0.20f, 0.40f, 0.95f, 1}}, {"injection", {0.30f, 0.70f, 0.95f, 1}},
        {"cotton", {0.55f, 0.75f, 0.95f, 1}},       {"bandage", {0.95f, 0.70f, 0.50f, 1}},
        {"blood-test", {0.85f, 0.15f, 0.25f, 1}},   {"drop-injection", {0.95f, 0.60f, 0.20f, 1}},
    };
    return colours;
}

// A tool icon: its tool (whose colour its tile takes), its parts on the tile, and a label.
struct ToolIcon {
    // The name the sprite is registered under. It is kept apart from the tool because the two need
    // not correspond: "tool-stethoscope" and "tool-stethoscope-held" share one tool, and
    // "tool-blood-test-injection" belongs to "blood-test".
    std::string name;
    // Must be a key of ToolColours. A wrong name still compiles and registers, and stops the
    // program only when the icon is made.
    std::string tool;
    // Drawn over the tile in list order, in the same 0 to 1 box as the tile, with y growing
    // upwards. Parts near the corners would fall outside the round tile.
    std::vector<SpritePart> inner;
    // Has a default so that an entry in the icon table can end after its parts; the two wipe icons
    // set it to "+".
    std::string label = {};
};

// Builds one icon: looks up the tool's colour, lays down the tile, puts the icon's own parts on it
// and hands the whole list to Make. The lists are taken by value, so the caller's copy stays
// intact and the same icon can be made again.
Sprite ToolBoard(const std::string& name, const std::string& tool, std::vector<SpritePart> inner,
                 std::string label = {}) {
    // Every tool icon sits on a round tile in its own colour, so tile, highlight and hint match.
    const Color c = ArtCatalogue::ToolColour(tool);
    // The tile goes in first so that it lies behind the rest. At 0.98 across it leaves 0.01 of the
    // box free on each side for the ring. The fill is the tool's colour at a quarter strength with
    // the ring at full strength, the same pairing the "highlight-" sprites use; change one and the
    // other no longer matches.
    std::vector<SpritePart> parts = {Ellipse(0.5f, 0.5f, 0.98f, 0.98f, WithAlpha(c, 0.25f), c, 5)};
    parts.insert(parts.end(), inner.begin(), inner.end());
    return Make(name, parts, std::move(label));
}

// The whole machine in one small picture, for the tray icon only. On the patient the cuff, gauge,
// needle and pump are separate sprites, listed in AddExamTools, so that they can be placed and
// changed one by one. A new look for the machine has to be made in both places.
std::vector<SpritePart> BpMachineParts() {
    return {Round(0.35f, 0.45f, 0.40f, 0.30f, {0.25f, 0.35f, 0.75f, 1}),     // cuff
            Ellipse(0.68f, 0.62f, 0.34f, 0.34f, kWhite, kInk, 3),            // gauge
            Line(0.70f, 0.65f, 0.14f, 0.03f, 40, kRed),                      // needle
            Line(0.62f, 0.35f, 0.25f, 0.03f, -60, kInk),                     // tube
            Ellipse(0.70f, 0.20f, 0.18f, 0.22f, {0.20f, 0.20f, 0.22f, 1})};  // pump bulb
}
// The blood-pressure dial: a white face with nine marks round its upper rim, the last three red
// (too high), and the hub the needle turns on.
std::vector<SpritePart> GaugeParts() {
    // The face fills the box and must stay first, since the marks and the hub are laid on top of
    // it.
    std::vector<SpritePart> parts = {Ellipse(0.5f, 0.5f, 1, 1, kWhite, kInk, 5)};
    // Nine marks make eight gaps of 22.5 degrees, which is exactly the half circle from 180 down
    // to 0. A different number of marks needs a different step, and the k >= 6 limit for red moves
    // with it.
    for (int k = 0; k < 9; ++k) {
        // Counts down from 180 so that the marks run from left to right over the top: k = 0 is at
        // the far left, k = 4 at 90 degrees is the top, and k = 8 at 0 degrees is the far right.
        // The red ones, k = 6 to 8, therefore lie at 45, 22.5 and 0 degrees.
        const float degrees = 180.0f - 22.5f * static_cast<float>(k);
        // The cosine and sine need radians, while Line takes its turn in degrees, so both forms
        // are kept.
        const float a = degrees * 3.14159265f / 180.0f;
        // The mark's centre lies 0.38 out from the middle: k = 4 gives (0.5, 0.88), and k = 6
        // gives about (0.77, 0.77). Turning the line by the same angle makes it point at the hub.
        // Even marks are the long ones, reaching from 0.32 to 0.44 out, which stays inside the
        // face's radius of 0.5.
        parts.push_back(Line(0.5f + 0.38f * std::cos(a), 0.5f + 0.38f * std::sin(a),
                             k % 2 == 0 ? 0.12f : 0.07f, 0.025f, degrees, k >= 6 ? kRed : kInk));
    }
    // Added after the marks, at the exact middle, which is also the centre "bp-needle" is drawn
    // around.
    parts.push_back(Ellipse(0.5f, 0.5f, 0.1f, 0.1f, kInk));
    return parts;
}
// The red column comes last so that it covers the bulb's outline where they meet: it runs from
// 0.23 to 0.57 and the bulb reaches up to 0.27, so the red is unbroken. The glass goes on up to
// 0.90, which leaves the column part-way up.
std::vector<SpritePart> ThermometerParts() {
    return {Round(0.5f, 0.55f, 0.16f, 0.70f, kWhite, kInk, 3),
            Ellipse(0.5f, 0.18f, 0.22f, 0.18f, kRed, kInk, 3),
            Box(0.5f, 0.40f, 0.06f, 0.34f, kRed)};
}
// Shared by the two tray icons and by "stethoscope-on-chest", which passes false. Moving a part
// here moves it on the patient too. The tubes use Segment, which takes two end points, so they
// meet exactly at (0.5, 0.5) without any angle having to be worked out.
std::vector<SpritePart> StethoscopeParts(bool held) {
    // The ear tubes meet above the stem, which ends in the chest piece.
    std::vector<SpritePart> p = {Segment({0.28f, 0.86f}, {0.5f, 0.5f}, 0.05f, kInk),
                                 Segment({0.72f, 0.86f}, {0.5f, 0.5f}, 0.05f, kInk),
                                 Ellipse(0.28f, 0.87f, 0.08f, 0.08f, kInk),
                                 Ellipse(0.72f, 0.87f, 0.08f, 0.08f, kInk),
                                 Segment({0.5f, 0.5f}, {0.5f, 0.24f}, 0.05f, kInk),
                                 Ellipse(0.5f, 0.15f, 0.24f, 0.24f, kSteel, kInk, 3)};
    // The ring has the chest piece's centre and is 0.29 across against its 0.24, so it shows as a
    // rim around it. Its lower edge is at 0.15 - 0.145 = 0.005, just inside the box; a larger ring
    // would be cut off or spill over.
    if (held)
        p.push_back(Ellipse(0.5f, 0.15f, 0.29f, 0.29f, kNone, {1, 1, 0.3f, 1},
                            5));  // shines when picked up
    return p;
}
// Used both for the tray icon and for "oxygen-mask-on". The straps run from 0.05 to 0.35 and from
// 0.65 to 0.95, and the mask from 0.225 to 0.775, so they overlap and no gap shows. The hose
// likewise reaches up to 0.37, above the mask's lower edge at 0.325.
std::vector<SpritePart> OxygenMaskParts() {
    return {Ellipse(0.5f, 0.55f, 0.55f, 0.45f, WithAlpha(kGlass, 0.9f), kInk, 3),
            Line(0.5f, 0.22f, 0.30f, 0.05f, 90, kSteel),
            Line(0.2f, 0.60f, 0.30f, 0.03f, 0, {0.2f, 0.6f, 0.3f, 1}),
            Line(0.8f, 0.60f, 0.30f, 0.03f, 0, {0.2f, 0.6f, 0.3f, 1})};
}
// A two-coloured capsule made of one pink body from 0.20 to 0.80 with a white box over its right
// half, from 0.50 on, and a dark line on the seam. The order matters: with the body last, the
// white half would vanish. "tablet-in-mouth" uses the same parts.
std::vector<SpritePart> MedicineParts() {
    return {Round(0.5f, 0.5f, 0.60f, 0.30f, {0.95f, 0.40f, 0.85f, 1}),
            Box(0.65f, 0.5f, 0.30f, 0.30f, kWhite), Line(0.5f, 0.5f, 0.30f, 0.02f, 90, kInk)};
}

// Registers a maker for each tray icon without drawing anything yet. To add a tool, give it a
// colour in ToolColours and a row here; its highlight then follows by itself from the loop in
// AddEffectsAndHints.
void AddToolIcons(Registry& m) {
    // Each row is name, tool, parts and, if wanted, a label. Where a tool has a second "-held"
    // row, both rows name the same tool, so the tile keeps its colour when the tool is picked up
    // and only the picture on it changes.
    const ToolIcon icons[] = {
        {"tool-bp-machine", "bp-machine", BpMachineParts()},
        {"tool-thermometer", "thermometer", ThermometerParts()},
        {"tool-stethoscope", "stethoscope", StethoscopeParts(false)},
        {"tool-stethoscope-held", "stethoscope", StethoscopeParts(true)},
        {"tool-oxygen-mask", "oxygen-mask", OxygenMaskParts()},
        {"tool-medicine", "medicine", MedicineParts()},
        {"tool-tourniquet",
         "tourniquet",
         {Round(0.5f, 0.5f, 0.80f, 0.18f, {0.95f, 0.75f, 0.10f, 1}),
          Box(0.5f, 0.5f, 0.16f, 0.26f, kInk)}},
        {"tool-wipe",
         "wipe",
         {Round(0.5f, 0.5f, 0.55f, 0.45f, kWhite), Line(0.5f, 0.5f, 0.4f, 0.03f, 30, kSteel)},
         "+"},
        {"tool-wipe-held",
         "wipe",
         {Round(0.5f, 0.5f, 0.62f, 0.32f, {0.85f, 0.97f, 0.85f, 1})},
         "+"},
        {"tool-drip",
         "drip",
         // The bag, its tube down to the needle.
         {Round(0.3f, 0.76f, 0.2f, 0.14f, kWhite),
          Segment({0.33f, 0.70f}, {0.66f, 0.30f}, 0.04f, {0.6f, 0.8f, 1, 1}),
          Segment({0.66f, 0.30f}, {0.80f, 0.20f}, 0.03f, kSteel)}},
        {"tool-drip-bottle",
         "drip-bottle",
         {Round(0.5f, 0.45f, 0.40f, 0.60f, WithAlpha(kGlass, 0.9f)),
          Box(0.5f, 0.79f, 0.18f, 0.10f, kSteel)}},
        {"tool-blood-bottle",
         "blood-bottle",
         {Round(0.5f, 0.45f, 0.40f, 0.60f, WithAlpha(kGlass, 0.9f)),
          Round(0.5f, 0.35f, 0.36f, 0.38f, kBlood, kNone, 0),
          Box(0.5f, 0.79f, 0.18f, 0.10f, kSteel)}},
        {"tool-syringe",
         "syringe",
         {Round(0.5f, 0.5f, 0.18f, 0.55f, WithAlpha(kGlass, 0.9f)),
          Line(0.5f, 0.15f, 0.16f, 0.02f, 90, kSteel), Box(0.5f, 0.79f, 0.30f, 0.05f, kInk)}},
        {"tool-plate", "plate", {Box(0.5f, 0.5f, 0.80f, 0.30f, WithAlpha(kGlass, 0.95f), kInk, 2)}},
        {"tool-laser",
         "laser",
         // It points left, where its beam goes and where the bacteria are.
         {Round(0.55f, 0.55f, 0.55f, 0.22f, {0.3f, 0.3f, 0.35f, 1}),
          Tri(0.20f, 0.55f, 0.16f, 0.18f, 90, kRed)}},
        {"tool-green-liquid",
         "green-liquid",
         {Round(0.5f, 0.42f, 0.40f, 0.50f, {0.3f, 0.85f, 0.35f, 0.9f}),
          Box(0.5f, 0.75f, 0.16f, 0.18f, kSteel)}},
        {"tool-blue-dropper",
         "blue-dropper",
         {Line(0.5f, 0.40f, 0.50f, 0.08f, 90, WithAlpha(kGlass, 0.9f)),
          Ellipse(0.5f, 0.74f, 0.22f, 0.22f, {0.2f, 0.4f, 0.95f, 1})}},
        {"tool-injection",
         "injection",
         {Round(0.5f, 0.5f, 0.55f, 0.16f, WithAlpha(kGlass, 0.9f)),
          Line(0.16f, 0.5f, 0.16f, 0.02f, 0, kSteel), Box(0.79f, 0.5f, 0.05f, 0.26f, kInk)}},
        {"tool-cotton",
         "cotton",
         {Ellipse(0.42f, 0.5f, 0.34f, 0.30f, kWhite, kSteel, 2),
          Ellipse(0.60f, 0.55f, 0.32f, 0.28f, kWhite, kSteel, 2)}},
        {"tool-bandage",
         "bandage",
         {Round(0.5f, 0.5f, 0.70f, 0.24f, {0.95f, 0.75f, 0.55f, 1}),
          Box(0.5f, 0.5f, 0.22f, 0.18f, {1, 0.9f, 0.8f, 1})}},
        {"tool-blood-test-injection",
         "blood-test",
         {Round(0.5f, 0.5f, 0.18f, 0.55f, WithAlpha(kGlass, 0.9f)),
          Line(0.5f, 0.15f, 0.16f, 0.02f, 90, kSteel)}},
        {"tool-drop-injection",
         "drop-injection",
         {Round(0.5f, 0.5f, 0.18f, 0.55f, WithAlpha(kGlass, 0.9f)),
          Ellipse(0.5f, 0.82f, 0.20f, 0.12f, kRed)},
         ""},
    };
    for (const ToolIcon& icon : icons) {
        // The maker takes its own copy of the row because the table is a local array that is gone
        // once this function returns; a captured reference would dangle. The colour is looked up
        // when the maker runs, so a tool missing from ToolColours goes unnoticed here and ends in
        // Fatal at that point.
        m[icon.name] = [icon] { return ToolBoard(icon.name, icon.tool, icon.inner, icon.label); };
    }
}

// Stages 1 and 2 on the patient: blood pressure, temperature, heart, oxygen, medicine.
void AddExamTools(Registry& m) {
    // Rows are name and parts, then optionally label, label colour and label box. The two pump
    // pictures go together: pressed, the bulb goes from 0.9 by 0.8 to 1.0 by 0.6 and its centre
    // drops from 0.42 to 0.36, and the label box follows with the same centre, wider and lower.
    // Move a bulb and its box must move too. "bp-needle" is the same on both sides of 0.5, so it
    // stays centred on the dial's hub at any length.
    AddTable(
        m, {
               {"bp-cuff",
                {Round(0.5f, 0.5f, 1, 1, {0.25f, 0.35f, 0.75f, 1}),
                 Box(0.5f, 0.5f, 0.1f, 1, {0.9f, 0.9f, 0.9f, 1})}},
               {"bp-gauge", GaugeParts()},
               // The needle lies across the dial's middle and grows out from it with each pump.
               {"bp-needle",
                {Line(0.5f, 0.5f, 0.84f, 0.30f, 0, kRed), Tri(0.94f, 0.5f, 0.12f, 0.9f, -90, kRed),
                 Tri(0.06f, 0.5f, 0.12f, 0.9f, 90, kRed), Ellipse(0.5f, 0.5f, 0.14f, 1, kInk)}},
               {"bp-pump",
                {Ellipse(0.5f, 0.42f, 0.9f, 0.8f, {0.20f, 0.20f, 0.22f, 1}),
                 Box(0.5f, 0.90f, 0.2f, 0.18f, kSteel)},
                Pic("PUMP"),
                kWhite,
                {{0.5f, 0.42f}, {0.60f, 0.36f}}},
               {"bp-pump-pressed",
                {Ellipse(0.5f, 0.36f, 1.0f, 0.6f, {0.30f, 0.30f, 0.34f, 1}),
                 Box(0.5f, 0.76f, 0.2f, 0.22f, kSteel)},
                Pic("PUMP"),
                kWhite,
                {{0.5f, 0.36f}, {0.66f, 0.30f}}},
               {"bp-too-fast",
                {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha(kRed, 0.35f), kRed, 4)},
                "!",
                kInk,
                kInsideRing},
               {"thermometer-in-mouth",
                {Round(0.5f, 0.5f, 1, 0.5f, kWhite, kInk, 3),
                 Ellipse(0.075f, 0.5f, 0.14f, 0.7f, kRed)}},
               {"thermometer-column", {Box(0.5f, 0.5f, 1, 1, kRed)}},
               {"stethoscope-on-chest", StethoscopeParts(false)},
               {"heart-monitor",
                {Round(0.5f, 0.5f, 1, 1, {0.15f, 0.18f, 0.22f, 1}, kSteel, 6),
                 Box(0.5f, 0.55f, 0.86f, 0.66f, {0.05f, 0.20f, 0.10f, 1})}},
               {"heart-line",
                {Line(0.15f, 0.5f, 0.3f, 0.05f, 0, {0.3f, 1, 0.4f, 1}),
                 Line(0.38f, 0.7f, 0.3f, 0.05f, 70, {0.3f, 1, 0.4f, 1}),
                 Line(0.52f, 0.35f, 0.4f, 0.05f, -70, {0.3f, 1, 0.4f, 1}),
                 Line(0.82f, 0.5f, 0.36f, 0.05f, 0, {0.3f, 1, 0.4f, 1})}},
               {"slow-down",
                {Round(0.5f, 0.5f, 1, 1, {1, 0.85f, 0.2f, 1}, kRed, 6)},
                Pic("SLOW DOWN!"),
                kRed,
                {{0.5f, 0.5f}, {0.9f, 0.7f}}},
               {"oxygen-mask-on", OxygenMaskParts()},
               // The words ride on the largest bubble.
               {"oxygen-flow",
                {Ellipse(0.22f, 0.22f, 0.25f, 0.25f, WithAlpha(kGlass, 0.8f)),
                 Ellipse(0.58f, 0.55f, 0.52f, 0.52f, WithAlpha(kGlass, 0.7f)),
                 Ellipse(0.3f, 0.88f, 0.2f, 0.2f, WithAlpha(kGlass, 0.6f))},
                "O2",
                kInk,
                {{0.58f, 0.55f}, {0.38f, 0.30f}}},
               {"tablet-in-mouth", MedicineParts()},
           });
}

// Stage 3 on the patient's arm: the tourniquet, the wipe, the veins and the drip.
void AddArmTools(Registry& m) {
    AddTable(
        m,
        {
            {"tourniquet-on-arm", {Round(0.5f, 0.5f, 1, 1, {0.95f, 0.75f, 0.10f, 1})}},
            {"tourniquet-loose-overlay",
             {Round(0.5f, 0.5f, 1, 1, WithAlpha(kWhite, 0.5f), kNone, 0)}},
            {"tourniquet-knot",
             {Tri(0.3f, 0.5f, 0.5f, 0.7f, 90, {0.85f, 0.60f, 0.05f, 1}),
              Tri(0.7f, 0.5f, 0.5f, 0.7f, -90, {0.85f, 0.60f, 0.05f, 1})}},
            {"wipe-on-arm", {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha({0.7f, 0.95f, 0.7f, 1}, 0.5f))}},
            {"clean-skin", {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha(kWhite, 0.7f))}},
            {"veins",
             {Line(0.5f, 0.5f, 1, 0.12f, 0, {0.35f, 0.40f, 0.85f, 1}),
              Line(0.3f, 0.62f, 0.5f, 0.10f, 15, {0.35f, 0.40f, 0.85f, 1}),
              Line(0.7f, 0.38f, 0.5f, 0.10f, 15, {0.35f, 0.40f, 0.85f, 1})}},
            // Clean skin glints: three small sparkles, never a disc that stays on the arm.
            {"veins-clean",
             {Tri(0.3f, 0.62f, 0.10f, 0.30f, 0, kWhite), Tri(0.3f, 0.62f, 0.10f, 0.30f, 90, kWhite),
              Tri(0.68f, 0.7f, 0.08f, 0.22f, 0, kWhite), Tri(0.68f, 0.7f, 0.08f, 0.22f, 90, kWhite),
              Tri(0.55f, 0.3f, 0.08f, 0.22f, 0, kWhite),
              Tri(0.55f, 0.3f, 0.08f, 0.22f, 90, kWhite)}},
            {"drip-in-vein",
             {Round(0.5f, 0.5f, 1, 0.5f, kWhite, kInk, 2), Box(0.3f, 0.15f, 0.05f, 0.3f, kSteel)}},
            {"drip-pipe", {Line(0.5f, 0.5f, 1.4f, 0.04f, 45, {0.8f, 0.9f, 1, 1})}},
            {"drip-pipe-blood", {Line(0.5f, 0.5f, 1.4f, 0.05f, 45, kBlood)}},
            {"blood-flow", {Ellipse(0.5f, 0.5f, 0.5f, 1, kBlood)}},
            {"blood-bottle-on-stand",
             {Round(0.5f, 0.45f, 0.7f, 0.8f, WithAlpha(kGlass, 0.9f), kInk, 3),
              Box(0.5f, 0.90f, 0.3f, 0.12f, kSteel)}},
            {"blood-in-bottle", {Round(0.5f, 0.5f, 1, 1, kBlood, kNone, 0)}},
            {"drip-stand", {Box(0.5f, 0.5f, 0.25f, 1, kSteel), Box(0.5f, 0.99f, 1, 0.02f, kSteel)}},
            // A label on a round control keeps to the square inside its ring.
            {"remove-drip",
             {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha(kWhite, 0.85f), kRed, 5)},
             Pic("OUT"),
             kRed,
             kInsideRing},
            {"plastic-bag",
             {Round(0.5f, 0.45f, 0.9f, 0.85f, WithAlpha({0.85f, 0.9f, 1, 1}, 0.7f), kSteel, 4),
              Line(0.5f, 0.92f, 0.5f, 0.06f, 0, kSteel)},
             Pic("BAG"),
             kInk,
             {{0.5f, 0.45f}, {0.70f, 0.40f}}},
            {"squeeze-control",
             {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha({1, 1, 0.5f, 1}, 0.7f), {0.9f, 0.7f, 0.1f, 1},
                      5)},
             Pic("SQUEEZE"),
             kInk,
             kInsideRing},
            {"vein-control",
             {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha({0.6f, 0.7f, 1, 1}, 0.5f),
                      {0.35f, 0.40f, 0.85f, 1}, 5)},
             Pic("TAP"),
             kInk,
             kInsideRing},
            {"arm-sleeve-cuff", {Round(0.5f, 0.5f, 1, 1, WithAlpha(kWhite, 0.35f), kNone, 0)}},
            {"elbow-crease", {Round(0.5f, 0.5f, 0.2f, 0.9f, WithAlpha(kInk, 0.25f), kNone, 0)}},
            {"wristband", {Round(0.5f, 0.5f, 1, 1, kWhite, {0.3f, 0.6f, 0.9f, 1}, 3)}, Pic("ID")},
            {"skin-shine", {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha(kWhite, 0.18f))}},
            {"mole", {Ellipse(0.5f, 0.5f, 1, 1, {0.35f, 0.22f, 0.15f, 1})}},
            {"pulse-spot", {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha(kRed, 0.15f))}},
            {"sparkle",
             {Tri(0.5f, 0.5f, 0.4f, 1, 0, {1, 0.95f, 0.4f, 1}),
              Tri(0.5f, 0.5f, 0.4f, 1, 90, {1, 0.95f, 0.4f, 1})}},
        });
}

// Stages 4 and 5: the blood sample, the microscope and the bacteria it shows.
void AddLabTools(Registry& m) {
    // The microscope's parts overlap on purpose so that it reads as one piece: the tube runs from
    // 0.475 to 0.925, the lens reaches up to 0.48 and the eyepiece starts at 0.915. The lens ends
    // at 0.40 and the stage's top is at 0.35, which leaves a gap of 0.05 over the stage. Shift the
    // tube and the lens, eyepiece and arm must go with it. The pressed dropper button shrinks to
    // 0.8, so it has a smaller label box than kInsideRing.
    AddTable(
        m, {
               // One instrument: the pillar stands on the base and carries the stage and the arm,
               // the arm holds the tube, the tube ends in the eyepiece above and the lens below.
               {"microscope",
                {Box(0.5f, 0.06f, 0.8f, 0.1f, {0.25f, 0.25f, 0.3f, 1}),     // base
                 Box(0.25f, 0.47f, 0.10f, 0.80f, {0.3f, 0.3f, 0.35f, 1}),   // pillar
                 Box(0.55f, 0.32f, 0.7f, 0.06f, {0.25f, 0.25f, 0.3f, 1}),   // stage
                 Box(0.42f, 0.80f, 0.36f, 0.07f, {0.3f, 0.3f, 0.35f, 1}),   // arm
                 Box(0.6f, 0.44f, 0.08f, 0.08f, kInk),                      // lens
                 Round(0.6f, 0.70f, 0.22f, 0.45f, {0.9f, 0.9f, 0.95f, 1}),  // tube
                 Round(0.6f, 0.955f, 0.14f, 0.08f, kInk)},                  // eyepiece
                ""},
               {"syringe-in-use",
                {Round(0.5f, 0.5f, 0.5f, 0.7f, WithAlpha(kGlass, 0.9f), kInk, 3),
                 Box(0.5f, 0.08f, 0.06f, 0.15f, kSteel)}},
               // The rod and a dark thumb pad that carries the word, white on dark.
               {"syringe-handle",
                {Box(0.5f, 0.3f, 0.2f, 0.6f, kSteel),
                 Round(0.5f, 0.78f, 0.98f, 0.42f, {0.15f, 0.20f, 0.45f, 1}, kWhite, 3)},
                Pic("PUSH"),
                kWhite,
                {{0.5f, 0.78f}, {0.92f, 0.36f}}},
               {"syringe-cover", {Round(0.5f, 0.5f, 1, 1, {0.9f, 0.9f, 0.9f, 1})}},
               {"blood-in-syringe", {Box(0.5f, 0.5f, 1, 1, kBlood)}},
               {"blood-drop", {Ellipse(0.5f, 0.5f, 1, 1, kBlood)}},
               {"plate-in-microscope",
                {Box(0.5f, 0.5f, 1, 0.4f, WithAlpha(kGlass, 0.95f), kInk, 2),
                 Ellipse(0.5f, 0.5f, 0.2f, 0.3f, kBlood)}},
               {"bacterium-burst",
                {Tri(0.5f, 0.5f, 1, 1, 0, WithAlpha({1, 0.9f, 0.3f, 1}, 0.8f)),
                 Tri(0.5f, 0.5f, 1, 1, 180, WithAlpha({1, 0.6f, 0.2f, 1}, 0.8f))}},
               {"magnifier-glass",
                {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha(kGlass, 0.25f), {0.25f, 0.25f, 0.3f, 1}, 10)}},
               {"laser-beam", {Line(0.5f, 0.5f, 1, 0.3f, 0, {1, 0.2f, 0.2f, 0.9f})}},
               {"green-splash", {Ellipse(0.5f, 0.5f, 1, 0.7f, {0.3f, 0.9f, 0.35f, 0.8f})}},
               {"blue-splash", {Ellipse(0.5f, 0.5f, 1, 0.7f, {0.25f, 0.45f, 1, 0.8f})}},
               {"droplet",
                {Ellipse(0.5f, 0.4f, 0.7f, 0.8f, {0.25f, 0.45f, 1, 1}),
                 Tri(0.5f, 0.8f, 0.5f, 0.4f, 0, {0.25f, 0.45f, 1, 1})}},
               {"dropper-button",
                {Ellipse(0.5f, 0.5f, 1, 1, {0.2f, 0.4f, 0.95f, 1}, kInk, 4)},
                Pic("PRESS"),
                kWhite,
                kInsideRing},
               {"dropper-button-pressed",
                {Ellipse(0.5f, 0.5f, 0.8f, 0.8f, {0.1f, 0.25f, 0.7f, 1}, kInk, 4)},
                Pic("PRESS"),
                kWhite,
                {{0.5f, 0.5f}, {0.54f, 0.4f}}},
           });
    // Makes "bacterium1" to "bacterium6", with no hyphen before the number. They share one shape
    // and differ only in colour.
    for (int k = 1; k <= 6; ++k) {
        // Three colours go round twice: k = 1 and 4 are green, 2 and 5 blue, 3 and 6 purple. The
        // last branch takes the multiples of three, so every k has a colour even if the loop is
        // made longer.
        const Color c = k % 3 == 1   ? Color{0.45f, 0.75f, 0.20f, 1}
                        : k % 3 == 2 ? Color{0.30f, 0.45f, 0.90f, 1}
                                     : Color{0.75f, 0.30f, 0.75f, 1};
        // The pupils come after the whites, or they would be hidden, and sit 0.02 lower, so the
        // eyes look slightly down. The outline and the two feelers are taken from the body colour
        // by Darker, so a new colour needs no other change.
        AddFixed(m, {"bacterium" + std::to_string(k),
                     {Ellipse(0.5f, 0.5f, 0.8f, 0.6f, c, Darker(c), 4),
                      Ellipse(0.38f, 0.58f, 0.12f, 0.14f, kWhite),
                      Ellipse(0.62f, 0.58f, 0.12f, 0.14f, kWhite),
                      Ellipse(0.38f, 0.56f, 0.06f, 0.08f, kInk),
                      Ellipse(0.62f, 0.56f, 0.06f, 0.08f, kInk),
                      Line(0.1f, 0.3f, 0.25f, 0.05f, 30, Darker(c)),
                      Line(0.9f, 0.3f, 0.25f, 0.05f, -30, Darker(c))}});
    }
}

// Stages 6 and 7: the injection, the cotton, and the blood-group test's tubes.
void AddInjectionAndBloodTestTools(Registry& m) {
    // Fills are separate from their glass and slightly narrower: "blood-tube-fill" is 0.45 wide in
    // a tube of 0.50, so 0.025 of glass shows on each side. The rack's legs run from 0.14 to 0.56,
    // into both the base, which ends at 0.21, and the rack, which starts at 0.51. The timer's hand
    // runs from 0.45 to 0.75, so it starts at the centre of the face, which is at 0.45 and not
    // 0.5. The three test tubes must stay alike apart from name and letter.
    AddTable(m, {
                    {"medicine-bottle",
                     {Round(0.5f, 0.42f, 0.7f, 0.75f, {0.6f, 0.85f, 1, 0.9f}, kInk, 3),
                      Box(0.5f, 0.86f, 0.4f, 0.16f, {0.9f, 0.2f, 0.3f, 1})},
                     "Rx",
                     kInk,
                     {{0.5f, 0.42f}, {0.6f, 0.4f}}},
                    {"plunger-injection",
                     {Round(0.5f, 0.5f, 0.4f, 0.75f, WithAlpha(kGlass, 0.9f), kInk, 3),
                      Box(0.5f, 0.07f, 0.06f, 0.12f, kSteel), Box(0.5f, 0.90f, 0.8f, 0.08f, kInk)}},
                    {"injection-on-hand",
                     {Round(0.56f, 0.5f, 0.88f, 0.3f, WithAlpha(kGlass, 0.9f), kInk, 3),
                      Line(0.07f, 0.5f, 0.12f, 0.05f, 0, kSteel)}},
                    {"cotton-mark", {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha(kWhite, 0.6f))}},
                    {"cotton-fill", {Ellipse(0.5f, 0.5f, 1, 1, {0.95f, 0.95f, 1, 1})}},
                    {"blood-tube", {Round(0.5f, 0.5f, 0.5f, 1, WithAlpha(kGlass, 0.9f), kInk, 3)}},
                    {"blood-tube-fill", {Round(0.5f, 0.5f, 0.45f, 1, kBlood, kNone, 0)}},
                    {"single-stand",
                     {Box(0.5f, 0.2f, 1, 0.15f, {0.55f, 0.35f, 0.2f, 1}),
                      Box(0.5f, 0.6f, 0.1f, 0.8f, {0.55f, 0.35f, 0.2f, 1})}},
                    {"triple-stand",
                     // The rack stands on the base on two legs.
                     {Box(0.5f, 0.15f, 1, 0.12f, {0.55f, 0.35f, 0.2f, 1}),
                      Box(0.5f, 0.55f, 1, 0.08f, {0.55f, 0.35f, 0.2f, 1}),
                      Box(0.03f, 0.35f, 0.04f, 0.42f, {0.55f, 0.35f, 0.2f, 1}),
                      Box(0.97f, 0.35f, 0.04f, 0.42f, {0.55f, 0.35f, 0.2f, 1})}},
                    {"test-tube-O",
                     {Round(0.5f, 0.5f, 0.6f, 1, WithAlpha(kGlass, 0.9f), kInk, 3)},
                     "O",
                     kInk,
                     kTubeFace},
                    {"test-tube-B",
                     {Round(0.5f, 0.5f, 0.6f, 1, WithAlpha(kGlass, 0.9f), kInk, 3)},
                     "B",
                     kInk,
                     kTubeFace},
                    {"test-tube-A",
                     {Round(0.5f, 0.5f, 0.6f, 1, WithAlpha(kGlass, 0.9f), kInk, 3)},
                     "A",
                     kInk,
                     kTubeFace},
                    {"tube-drop", {Ellipse(0.5f, 0.5f, 1, 1, kBlood)}},
                    {"tube-reagent", {Round(0.5f, 0.5f, 1, 1, {0.9f, 0.5f, 0.6f, 0.8f}, kNone, 0)}},
                    {"drop-button",
                     {Ellipse(0.5f, 0.5f, 1, 1, kRed, kInk, 4)},
                     Pic("DROP"),
                     kWhite,
                     kInsideRing},
                    {"timer",
                     {Ellipse(0.5f, 0.45f, 0.9f, 0.9f, kWhite, kInk, 5),
                      Line(0.5f, 0.6f, 0.3f, 0.05f, 90, kInk), Box(0.5f, 0.93f, 0.2f, 0.08f, kInk)},
                     ""},
                });
}

// Effects: each marks a symptom where a tool is needed, and goes when the tool has done its
// work.
void AddEffectsAndHints(Registry& m) {
    // The heart is two discs and a triangle turned point down. The triangle spans 0.22 to 0.78,
    // almost the discs' joint width of 0.21 to 0.79, and its top edge at 0.56 lies close to their
    // centres at 0.58, so no notch shows at the sides. In the hand, the finger starts at 0.56 and
    // the palm ends at 0.60, so the two join. Most effects use see-through fills so that the
    // patient still shows beneath them.
    AddTable(m, {
                    {"effect-pressure",
                     {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha(kRed, 0.35f), kRed, 3)},
                     "!",
                     kRed,
                     kInsideRing},
                    {"effect-fever",
                     {Round(0.5f, 0.5f, 1, 1, WithAlpha({1, 0.45f, 0.1f, 1}, 0.45f), kNone, 0),
                      Ellipse(0.88f, 0.35f, 0.10f, 0.5f, {0.55f, 0.80f, 1, 0.9f})}},
                    {"effect-heart",
                     {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha({1, 0.3f, 0.5f, 1}, 0.30f)),
                      Ellipse(0.38f, 0.58f, 0.34f, 0.34f, kRed),
                      Ellipse(0.62f, 0.58f, 0.34f, 0.34f, kRed),
                      Tri(0.5f, 0.38f, 0.56f, 0.36f, 180, kRed)}},
                    {"effect-breath",
                     {Ellipse(0.3f, 0.5f, 0.45f, 0.6f, WithAlpha(kSteel, 0.7f)),
                      Ellipse(0.65f, 0.6f, 0.5f, 0.7f, WithAlpha(kSteel, 0.6f))}},
                    {"effect-tummy",
                     {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha({0.5f, 0.8f, 0.2f, 1}, 0.35f))},
                     "~",
                     {0.3f, 0.5f, 0.1f, 1},
                     kInsideRing},
                    {"attach-pop", {Ellipse(0.5f, 0.5f, 1, 1, kNone, {1, 1, 0.6f, 1}, 8)}},
                    // Hints and highlights.
                    {"hint-hand",
                     {Round(0.5f, 0.35f, 0.55f, 0.50f, kWhite, kInk, 4),
                      Round(0.38f, 0.78f, 0.16f, 0.44f, kWhite, kInk, 4),
                      Round(0.62f, 0.60f, 0.14f, 0.20f, kWhite, kInk, 3),
                      Round(0.76f, 0.55f, 0.14f, 0.18f, kWhite, kInk, 3)}},
                });
    // Walking the colour table gives each tool exactly one highlight, named after the tool and not
    // its icon: there is a "highlight-blood-test" but no "highlight-stethoscope-held". Renaming a
    // key in ToolColours renames its highlight as well.
    for (const auto& [tool, colour] : ToolColours()) {
        // The inner ring has no fill, so the tinted disc shows through it, and its white keeps the
        // highlight visible where the tool's colour is close to what lies behind it.
        AddFixed(m, {"highlight-" + tool,
                     {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha(colour, 0.25f), colour, 6),
                      Ellipse(0.5f, 0.5f, 0.7f, 0.7f, kNone, WithAlpha(kWhite, 0.8f), 3)}});
    }
}

}  // namespace

// The way in for the rest of the program. The six steps only write to the registry and none reads
// what another has added, so their order is free as long as the sprite names stay distinct.
void AddToolArt(Registry& m) {
    AddToolIcons(m);
    AddExamTools(m);
    AddArmTools(m);
    AddLabTools(m);
    AddInjectionAndBloodTestTools(m);
    AddEffectsAndHints(m);
}

}  // namespace scenes::art

namespace scenes {

// Gives code outside this namespace a tool's colour without exposing the table itself. The name is
// the bare tool name, such as "drip", not "tool-drip".
engine::Color ArtCatalogue::ToolColour(const std::string& tool) {
    // Uses find because the table is const and must not grow: a lookup with [] would not compile
    // here, and on a writable map it would quietly add an empty colour for a misspelt name.
    auto it = art::ToolColours().find(tool);
    // An unknown tool is treated as a programming error and reported by name. The return below
    // relies on Fatal not coming back, since reading through end() is undefined.
    if (it == art::ToolColours().end())
        engine::Fatal("no tool '" + tool + "' in the art catalogue");
    // Returned by value, so a caller that alters its colour leaves the table as it was.
    return it->second;
}

}  // namespace scenes
