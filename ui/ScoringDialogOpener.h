#pragma once
// What the gradebook's grid knows of the scoring dialog: "Set Scores" on a gradebook column. The
// scoring dialog's keeper (scoring/ui) answers it; start-up hands one to each main window.

namespace velmora {

class ScoringDialogOpener {
  public:
    virtual ~ScoringDialogOpener() = default;
    // "Set Scores" on gradebook column k: loads the session, shows the dialog and its first
    // question. A dialog already shown takes the new session.
    virtual void Open(int k) = 0;
};

}  // namespace velmora
