// The screens: the controls the treatment shares, its rooms, and the patient selection, patient
// detail, start-up, main menu and end screens.
#include "scenes/ArtKit.h"

namespace scenes::art {
namespace {

// The controls the treatment shares: the tool tray, the round setting, sound and home buttons, and
// the pop-up with its OK button.
void AddControls(Registry& m) {
    // Parts are painted in list order, so the full-size disc or panel comes first and its picture
    // after it. The speaker is a box and a triangle turned 90 degrees to point left: its tip, at x
    // 0.32, is buried in the box (0.30 to 0.46), and the two whites merge. The muted button
    // repeats that speaker on grey with the red stroke last, so a change to one speaker belongs in
    // both. The home roof reaches down to 0.495 and the wall up to 0.53, which leaves no gap
    // between them.
    AddTable(
        m,
        {
            {"tray",
             {Round(0.5f, 0.5f, 1, 1, {0.97f, 0.97f, 1, 0.92f}, {0.6f, 0.7f, 0.85f, 1}, 6)}},
            {"button-setting",
             {Ellipse(0.5f, 0.5f, 1, 1, {0.35f, 0.55f, 0.95f, 1}, kWhite, 5),
              Ellipse(0.5f, 0.5f, 0.4f, 0.4f, kWhite),
              Ellipse(0.5f, 0.5f, 0.16f, 0.16f, {0.35f, 0.55f, 0.95f, 1})}},
            {"button-sound-on",
             {Ellipse(0.5f, 0.5f, 1, 1, {0.30f, 0.80f, 0.45f, 1}, kWhite, 5),
              Box(0.38f, 0.5f, 0.16f, 0.24f, kWhite), Tri(0.52f, 0.5f, 0.30f, 0.40f, 90, kWhite)},
             ""},
            {"button-sound-off",
             {Ellipse(0.5f, 0.5f, 1, 1, {0.65f, 0.65f, 0.68f, 1}, kWhite, 5),
              Box(0.38f, 0.5f, 0.16f, 0.24f, kWhite), Tri(0.52f, 0.5f, 0.30f, 0.40f, 90, kWhite),
              Line(0.5f, 0.5f, 0.8f, 0.08f, 45, kRed)},
             ""},
            {"button-home",
             {Ellipse(0.5f, 0.5f, 1, 1, {0.95f, 0.60f, 0.20f, 1}, kWhite, 5),
              Tri(0.5f, 0.62f, 0.5f, 0.25f, 0, kWhite), Box(0.5f, 0.40f, 0.34f, 0.26f, kWhite)},
             ""},
            {"popup-dim", {Box(0.5f, 0.5f, 1, 1, {0, 0, 0, 0.45f})}},
            {"popup-panel",
             {Round(0.5f, 0.5f, 1, 1, {1, 0.98f, 0.92f, 1}, {0.35f, 0.55f, 0.95f, 1}, 10),
              Round(0.5f, 0.90f, 0.6f, 0.16f, {0.35f, 0.55f, 0.95f, 1}, kNone, 0),
              Box(0.11f, 0.88f, 0.03f, 0.12f, kRed), Box(0.11f, 0.88f, 0.07f, 0.05f, kRed)},
             ""},
            {"button-ok",
             {Round(0.5f, 0.5f, 1, 1, {0.30f, 0.80f, 0.45f, 1}, kWhite, 5)},
             Pic("OK"),
             kWhite},
        });
}

// Backgrounds: [0] exam room, [1] treatment room, [2] treatment room (short route), [3] lab
// bench, [4] under the microscope, [5] blood lab.
void AddTreatmentRooms(Registry& m) {
    // y runs upward from the bottom edge. A wall centred at 0.6 and 0.8 high covers 0.2 to 1.0,
    // and a floor centred at 0.1 and 0.2 high covers 0 to 0.2, so they meet exactly; change one
    // and a bare strip can open. The lab benches rise to 0.24 and hide the foot of the wall
    // because they come after it. The microscope's bright field is 0.62 by 1.1 in unit-square
    // terms, so it looks round on a picture about 1.77 times as wide as high, and it runs 0.05
    // past the top and bottom.
    AddTable(m,
             {
                 {"background-exam-room",
                  {Box(0.5f, 0.6f, 1, 0.8f, {0.80f, 0.92f, 0.98f, 1}),
                   Box(0.5f, 0.1f, 1, 0.2f, {0.75f, 0.62f, 0.48f, 1}),
                   Round(0.12f, 0.75f, 0.14f, 0.22f, kWhite, {0.6f, 0.7f, 0.85f, 1}, 4),
                   Box(0.12f, 0.75f, 0.03f, 0.12f, kRed), Box(0.12f, 0.75f, 0.07f, 0.05f, kRed)}},
                 {"background-treatment-room",
                  {Box(0.5f, 0.6f, 1, 0.8f, {0.88f, 0.96f, 0.88f, 1}),
                   Box(0.5f, 0.1f, 1, 0.2f, {0.70f, 0.70f, 0.75f, 1}),
                   Round(0.5f, 0.45f, 0.9f, 0.28f, {0.95f, 0.95f, 1, 1}, kSteel, 4)}},
                 {"background-treatment-room-2",
                  {Box(0.5f, 0.6f, 1, 0.8f, {0.98f, 0.90f, 0.94f, 1}),
                   Box(0.5f, 0.1f, 1, 0.2f, {0.70f, 0.70f, 0.75f, 1}),
                   Round(0.5f, 0.45f, 0.9f, 0.28f, {0.95f, 0.95f, 1, 1}, kSteel, 4)}},
                 {"background-lab-bench",
                  {Box(0.5f, 0.6f, 1, 0.8f, {0.92f, 0.90f, 0.98f, 1}),
                   Box(0.5f, 0.12f, 1, 0.24f, {0.55f, 0.40f, 0.28f, 1})}},
                 {"background-microscope-view",
                  {Box(0.5f, 0.5f, 1, 1, {0.05f, 0.05f, 0.08f, 1}),
                   Ellipse(0.5f, 0.5f, 0.62f, 1.1f, {0.98f, 0.80f, 0.80f, 1}),
                   Ellipse(0.35f, 0.6f, 0.05f, 0.08f, {0.9f, 0.4f, 0.45f, 1}),
                   Ellipse(0.62f, 0.3f, 0.06f, 0.1f, {0.9f, 0.4f, 0.45f, 1})}},
                 {"background-blood-lab",
                  {Box(0.5f, 0.6f, 1, 0.8f, {0.90f, 0.95f, 1.0f, 1}),
                   Box(0.5f, 0.12f, 1, 0.24f, {0.85f, 0.85f, 0.90f, 1})}},
             });
}

// The patient selection screen: a white card for each patient, big arrows.
void AddSelectionAndDetail(Registry& m) {
    // Round draws an ink outline of width 3 unless told otherwise, so the pale strip at the foot
    // of the card passes kNone and 0 to stay borderless. A triangle points up at 0 degrees and
    // turns counterclockwise: -90 points right, 90 left. Mirrored buttons therefore swap the sign
    // of the angle and take 1 - x for the centre, as 0.56 becomes 0.44 and 0.86 becomes 0.14. The
    // arrows sit 0.06 off the middle because a triangle's weight lies near its base; centred by
    // its box, it would look pushed back.
    AddTable(m, {
                    {"select-card",
                     {Round(0.5f, 0.5f, 1, 1, {1, 1, 1, 0.97f}, {0.35f, 0.55f, 0.95f, 1}, 8),
                      Round(0.5f, 0.11f, 0.92f, 0.15f, {0.88f, 0.93f, 1, 1}, kNone, 0)}},
                    {"button-arrow-next",
                     {Ellipse(0.5f, 0.5f, 1, 1, {0.35f, 0.55f, 0.95f, 1}, kWhite, 6),
                      Tri(0.56f, 0.5f, 0.46f, 0.50f, -90, kWhite)}},
                    {"button-arrow-previous",
                     {Ellipse(0.5f, 0.5f, 1, 1, {0.35f, 0.55f, 0.95f, 1}, kWhite, 6),
                      Tri(0.44f, 0.5f, 0.46f, 0.50f, 90, kWhite)}},
                    // The screens' loading overlay: dark, under white words.
                    {"loading-overlay", {Box(0.5f, 0.5f, 1, 1, {0.08f, 0.10f, 0.20f, 0.88f})}},
                    // The patient detail screen: a white card with a soft blue edge, a green next
                    // button with white words.
                    {"detail-card",
                     {Round(0.5f, 0.5f, 1, 1, {1, 1, 1, 0.97f}, {0.35f, 0.55f, 0.95f, 1}, 8)}},
                    {"detail-next",
                     {Round(0.5f, 0.5f, 1, 1, {0.10f, 0.55f, 0.25f, 1}, kWhite, 6),
                      Tri(0.86f, 0.5f, 0.12f, 0.30f, -90, kWhite)}},  // its word is a label node
                    // The same for a right-to-left reader: the arrow at the left, pointing left.
                    {"detail-next-rtl",
                     {Round(0.5f, 0.5f, 1, 1, {0.10f, 0.55f, 0.25f, 1}, kWhite, 6),
                      Tri(0.14f, 0.5f, 0.12f, 0.30f, 90, kWhite)}},
                });
}

// The start-up screens: the logo on a deep blue sky, the tap-to-start screen with its
// ambulance and big green button, and the loading screens' beating heart on dark blue.
void AddStartupScreens(Registry& m) {
    // The heart is two round lobes and a triangle turned 180 degrees to point down. The lobes span
    // x 0.07 to 0.53 and 0.47 to 0.93, so they overlap in the middle, and the triangle's top edge
    // at y 0.60 lies inside them, above their lowest point at 0.41. All three are the same opaque
    // red without outlines; an outline or a see-through fill would show the seams. On the
    // ambulance the wheels come after the body, whose lower edge they cover from 0.24 to 0.31, and
    // each hub follows its tyre.
    AddTable(m, {
                    {"logo-background",
                     {Box(0.5f, 0.5f, 1, 1, {0.12f, 0.28f, 0.62f, 1}),
                      Ellipse(0.5f, 0.56f, 0.5f, 0.8f, {0.20f, 0.40f, 0.78f, 1})}},
                    {"logo-emblem",
                     {Ellipse(0.5f, 0.5f, 1, 1, kWhite, {0.95f, 0.70f, 0.15f, 1}, 10),
                      Box(0.5f, 0.5f, 0.20f, 0.60f, kRed), Box(0.5f, 0.5f, 0.60f, 0.20f, kRed),
                      Ellipse(0.5f, 0.5f, 0.12f, 0.12f, kWhite)}},
                    {"start-background",
                     {Box(0.5f, 0.6f, 1, 0.8f, {0.78f, 0.90f, 1.0f, 1}),
                      Box(0.5f, 0.1f, 1, 0.2f, {0.45f, 0.75f, 0.40f, 1}),
                      Ellipse(0.15f, 0.82f, 0.16f, 0.12f, kWhite),
                      Ellipse(0.80f, 0.88f, 0.20f, 0.10f, kWhite)}},
                    {"start-ambulance",
                     {Round(0.42f, 0.52f, 0.70f, 0.56f, kWhite, kInk, 5),
                      Round(0.86f, 0.42f, 0.22f, 0.36f, kWhite, kInk, 5),
                      Round(0.88f, 0.52f, 0.14f, 0.14f, kGlass, kInk, 3),
                      Box(0.42f, 0.56f, 0.08f, 0.28f, kRed), Box(0.42f, 0.56f, 0.24f, 0.09f, kRed),
                      Box(0.22f, 0.86f, 0.10f, 0.06f, {0.25f, 0.50f, 1.0f, 1}),
                      Ellipse(0.24f, 0.18f, 0.18f, 0.26f, kInk),
                      Ellipse(0.24f, 0.18f, 0.08f, 0.12f, kSteel),
                      Ellipse(0.76f, 0.18f, 0.18f, 0.26f, kInk),
                      Ellipse(0.76f, 0.18f, 0.08f, 0.12f, kSteel)}},
                    {"button-tap-start",
                     {Round(0.5f, 0.5f, 1, 1, {0.10f, 0.55f, 0.25f, 1}, kWhite, 8)},
                     Pic("TAP TO START"),
                     kWhite},
                    {"button-privacy",
                     {Round(0.5f, 0.5f, 1, 1, {0.25f, 0.30f, 0.45f, 1}, kWhite, 4)},
                     Pic("PRIVACY"),
                     kWhite},
                    {"loading-background",
                     {Box(0.5f, 0.5f, 1, 1, {0.08f, 0.10f, 0.24f, 1}),
                      Ellipse(0.5f, 0.6f, 0.4f, 0.6f, {0.12f, 0.16f, 0.34f, 1})}},
                    {"loading-heart",
                     {Ellipse(0.30f, 0.66f, 0.46f, 0.50f, kRed),
                      Ellipse(0.70f, 0.66f, 0.46f, 0.50f, kRed),
                      Tri(0.5f, 0.32f, 0.88f, 0.56f, 180, kRed),
                      Ellipse(0.28f, 0.72f, 0.12f, 0.12f, WithAlpha(kWhite, 0.7f))}},
                });
}

// The main menu: a sunny clinic front, a big green play button, three smaller buttons with
// white words, and light pop-up cards with dark words, green yes, grey no, a red close cross.
void AddMainMenu(Registry& m) {
    // The pale clinic front is see-through and spans x 0.07 to 0.93, so the sign with the red
    // cross, at 0.04 to 0.14, overlaps its edge and has to come after it to stay solid white. The
    // worded buttons give no label box, so their words are fitted into the whole unit square,
    // rounded ends included. Pic returns its argument unchanged, so a word added without it still
    // compiles and nothing here warns of it. The parental gate borrows menu-close, so a new look
    // or name for it reaches that dialog too.
    AddTable(m,
             {
                 {"background-menu",
                  {Box(0.5f, 0.6f, 1, 0.8f, {0.82f, 0.93f, 1.0f, 1}),
                   Box(0.5f, 0.1f, 1, 0.2f, {0.55f, 0.80f, 0.45f, 1}),
                   Round(0.5f, 0.58f, 0.86f, 0.58f, {1, 1, 1, 0.55f}, kNone, 0),
                   Round(0.09f, 0.78f, 0.10f, 0.16f, kWhite, {0.6f, 0.7f, 0.85f, 1}, 4),
                   Box(0.09f, 0.78f, 0.02f, 0.09f, kRed), Box(0.09f, 0.78f, 0.05f, 0.035f, kRed)}},
                 {"menu-play",
                  {Round(0.5f, 0.5f, 1, 1, {0.10f, 0.60f, 0.28f, 1}, kWhite, 8)},
                  Pic("PLAY"),
                  kWhite},
                 {"menu-rate",
                  {Round(0.5f, 0.5f, 1, 1, {0.85f, 0.50f, 0.05f, 1}, kWhite, 6)},
                  Pic("RATE US"),
                  kWhite},
                 {"menu-privacy",
                  {Round(0.5f, 0.5f, 1, 1, {0.20f, 0.38f, 0.80f, 1}, kWhite, 6)},
                  Pic("PRIVACY"),
                  kWhite},
                 {"menu-more-games",
                  {Round(0.5f, 0.5f, 1, 1, {0.55f, 0.25f, 0.75f, 1}, kWhite, 6)},
                  Pic("MORE GAMES"),
                  kWhite},
                 {"menu-popup-panel",
                  {Round(0.5f, 0.5f, 1, 1, {1, 0.98f, 0.92f, 1}, {0.35f, 0.55f, 0.95f, 1}, 10)}},
                 {"menu-yes",
                  {Round(0.5f, 0.5f, 1, 1, {0.10f, 0.60f, 0.28f, 1}, kWhite, 5)},
                  Pic("YES"),
                  kWhite},
                 {"menu-no",
                  {Round(0.5f, 0.5f, 1, 1, {0.40f, 0.42f, 0.50f, 1}, kWhite, 5)},
                  Pic("NO"),
                  kWhite},
                 {"menu-close",
                  {Ellipse(0.5f, 0.5f, 1, 1, kRed, kWhite, 5),
                   Line(0.5f, 0.5f, 0.55f, 0.12f, 45, kWhite),
                   Line(0.5f, 0.5f, 0.55f, 0.12f, -45, kWhite)}},
             });
}

// The end screen: a sunny room with bunting and confetti, a white card for the happy patient
// with a plaster, and a big orange next-patient button with white words.
void AddEndScreen(Registry& m) {
    // The bunting hangs from the top edge: each triangle is turned to point down, and centre 0.97
    // with height 0.06 makes it span 0.94 to 1.0. The pennants mirror each other around the
    // middle, 0.10 with 0.90, 0.25 with 0.75 and 0.40 with 0.60. The confetti keeps to x below
    // 0.24 or above 0.76, which leaves the centre of the room clear. On the plaster, the pad
    // covers y 0.33 to 0.67 of the limb and comes second, or the limb would hide it.
    AddTable(
        m, {
               {"background-end-party",
                {Box(0.5f, 0.6f, 1, 0.8f, {1.0f, 0.95f, 0.78f, 1}),
                 Box(0.5f, 0.1f, 1, 0.2f, {0.80f, 0.66f, 0.50f, 1}),
                 Tri(0.10f, 0.97f, 0.07f, 0.06f, 180, {0.95f, 0.35f, 0.40f, 1}),
                 Tri(0.25f, 0.97f, 0.07f, 0.06f, 180, {0.35f, 0.55f, 0.95f, 1}),
                 Tri(0.40f, 0.97f, 0.07f, 0.06f, 180, {0.30f, 0.80f, 0.45f, 1}),
                 Tri(0.60f, 0.97f, 0.07f, 0.06f, 180, {1.0f, 0.80f, 0.10f, 1}),
                 Tri(0.75f, 0.97f, 0.07f, 0.06f, 180, {0.95f, 0.35f, 0.40f, 1}),
                 Tri(0.90f, 0.97f, 0.07f, 0.06f, 180, {0.35f, 0.55f, 0.95f, 1}),
                 Ellipse(0.15f, 0.55f, 0.02f, 0.035f, {0.95f, 0.35f, 0.40f, 1}),
                 Ellipse(0.85f, 0.40f, 0.02f, 0.035f, {0.30f, 0.80f, 0.45f, 1}),
                 Ellipse(0.22f, 0.30f, 0.02f, 0.035f, {0.35f, 0.55f, 0.95f, 1}),
                 Ellipse(0.78f, 0.70f, 0.02f, 0.035f, {1.0f, 0.80f, 0.10f, 1})}},
               {"end-card",
                {Round(0.5f, 0.5f, 1, 1, {1, 1, 1, 0.97f}, {0.95f, 0.70f, 0.15f, 1}, 8),
                 Round(0.5f, 0.14f, 0.92f, 0.17f, {1.0f, 0.95f, 0.80f, 1}, kNone, 0)}},
               {"end-plaster-arm",
                {Round(0.5f, 0.5f, 0.8f, 1, {0.96f, 0.80f, 0.62f, 1}, {0.75f, 0.55f, 0.40f, 1}, 2),
                 Round(0.5f, 0.5f, 0.5f, 0.34f, {1.0f, 0.92f, 0.85f, 1}, kNone, 0)}},
               {"end-next",
                {Round(0.5f, 0.5f, 1, 1, {0.90f, 0.45f, 0.05f, 1}, kWhite, 6)},
                Pic("NEXT PATIENT"),
                kWhite},
           });
}

}  // namespace

// Fills the registry with builders; no Sprite is made until a builder is called. The six tables
// share no name, so their order does not matter here.
void AddScreenArt(Registry& m) {
    // AddFixed assigns by name, so an entry that reuses a name silently replaces the earlier one,
    // also across art files. A new control needs a name not yet taken, and a renamed one makes
    // ArtCatalogue::Get fatal for a scene that still asks for the old name.
    AddControls(m);
    AddTreatmentRooms(m);
    AddSelectionAndDetail(m);
    AddStartupScreens(m);
    AddMainMenu(m);
    AddEndScreen(m);
}

}  // namespace scenes::art
