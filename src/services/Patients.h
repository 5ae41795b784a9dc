#pragma once

// The patients, one row each, and the number of stages of a treatment. Every layer, the command
// line, the page's options and the store check read them; this header includes nothing, so each
// of them can. A patient's look is their art: the art catalogue's looks, one a row, in this order.

// What the screens and the treatment do differently for one patient.
struct PatientRow {
    // The detail card's complaint on each route: [0] the microscope, [1] the blood group.
    const char* complaint[2];
    // The stage-2 pop-up's words once the medicine is given.
    const char* afterMedicine;
    // Ill rather than to be tested: after the medicine of stage 2 the treatment goes straight to
    // the injection of stage 6 on either route, and the blood-draw tools of stage 3 stay still.
    bool medicineThenInjection;
    // The arm of the stage-6 close-up: 0 the shared arm (it starts with the squeeze), 1 and 2 the
    // two arms of their own (they start with the vein taps). The injection straight after the
    // medicine is drawn on arm 1.
    int armVariant;
    // Whether the child giggles a second after the end screen's praise.
    bool giggles;
};

// The context notes the catalogue holds these texts under: the screens look them up with the same
// note (engine::Words::Tr). Marked() only shows the catalogue's extraction where a text is.
inline constexpr const char* kComplaintContext =
    "patient card: what is wrong with the patient (the reader may be 5)";
inline constexpr const char* kStagePopUpContext =
    "stage pop-up: what the doctor found, or what to do next (the reader may be 5)";
constexpr const char* Marked(const char* /*context*/, const char* english) { return english; }

inline constexpr const char* kBloodSampleComplaint =
    Marked("patient card: what is wrong with the patient (the reader may be 5)",
           "Please collect blood sample to find blood infection.");
inline constexpr const char* kBloodGroupComplaint =
    Marked("patient card: what is wrong with the patient (the reader may be 5)",
           "Patient wants to know blood group, find blood group.");
inline constexpr const char* kReadyForBloodDraw =
    Marked("stage pop-up: what the doctor found, or what to do next (the reader may be 5)",
           "Patient is ready for blood draw.");

inline constexpr PatientRow kPatientRows[] = {
    {{kBloodSampleComplaint, kBloodGroupComplaint}, kReadyForBloodDraw, false, 0, false},
    {{Marked("patient card: what is wrong with the patient (the reader may be 5)",
             "Patient is not feeling well, Please check the patient and give her the medicine."),
      "Patient is not feeling well, Please check the patient and give her the medicine."},
     Marked("stage pop-up: what the doctor found, or what to do next (the reader may be 5)",
            "Patient is not well, give her the injection."),
     true,
     1,
     true},
    {{kBloodSampleComplaint, kBloodGroupComplaint}, kReadyForBloodDraw, false, 0, false},
    {{kBloodSampleComplaint, kBloodGroupComplaint}, kReadyForBloodDraw, false, 0, false},
    {{kBloodSampleComplaint, kBloodGroupComplaint}, kReadyForBloodDraw, false, 2, false},
    {{kBloodSampleComplaint, kBloodGroupComplaint}, kReadyForBloodDraw, false, 0, false},
    {{kBloodSampleComplaint, kBloodGroupComplaint}, kReadyForBloodDraw, false, 0, false},
};

// How many patients the game has, numbered 0 to kPatients - 1: the rows of the table.
inline constexpr int kPatients = static_cast<int>(sizeof kPatientRows / sizeof kPatientRows[0]);
// How many stages a treatment has, numbered 1 to kStages.
inline constexpr int kStages = 7;
// How many arms the stage-6 close-up has.
inline constexpr int kArmVariants = 3;

// The row of patient p, 0 <= p < kPatients (the readers have checked it).
constexpr const PatientRow& PatientRowOf(int p) { return kPatientRows[p]; }

constexpr bool RowsAreSound() {
    for (const PatientRow& row : kPatientRows) {
        if (row.armVariant < 0 || row.armVariant >= kArmVariants) return false;
        if (row.medicineThenInjection && row.armVariant != 1) return false;
        if (!row.complaint[0] || !row.complaint[1] || !row.afterMedicine) return false;
    }
    return true;
}
static_assert(RowsAreSound(),
              "every patient has an arm, its texts, and the injection straight "
              "after the medicine is drawn on arm 1");
