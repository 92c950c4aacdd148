#pragma once
// The session the scoring dialog re-scores: its own copy of the session's tables, file name and
// gradebook column, kept from opening to saving, so another command that loads a session in the
// meantime never changes what "Set and Close" writes or where it merges. Also the dialog's state
// that outlives its window, the edits and the saving. No window code here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/Course.h"
#include "core/Files.h"
#include "scoring/QuestionView.h"

namespace velmora {

// The dialog's state that lasts for the whole run, also while its window is closed.
struct ScoringDialogState {
    int16_t CurrentQuestion = 0;  // 1-based question shown; 0 before the first opening
    bool Refreshing = false;      // a refresh runs: no further refresh, no delete/restore/points edit
    bool SuppressEvents = false;  // the refresh sets the correct-answer list: no points change
};

// What a box's check on leaving decided.
struct BoxCheck {
    bool Refresh = false;      // show the question again (rescored)
    bool KeepFocus = false;    // the entry was refused: the focus stays in the box
    bool ReplaceText = false;  // put Text into the box
    std::string Text;
    bool Untick = false;       // untick the cap check box (an empty cap box)
};

enum class DeleteOutcome {
    Nothing,   // nothing changed
    Refresh,   // the question was deleted or restored: show it again
    Declined,  // the last counted question was kept: select "No" again
};

class ScoringSession {
public:
    explicit ScoringSession(Course& course) : course_(course) {}
    ScoringSession(const ScoringSession&) = delete;
    ScoringSession& operator=(const ScoringSession&) = delete;

    ScoringDialogState State;

    // "Set Scores" for gradebook column k: CurrentSession and CurrentSessionFile, the session file
    // loaded into the loaded-session tables, and this dialog's own copy of them. False when k is
    // no session of the gradebook.
    bool Open(int k);
    void Score();  // ComputeSessionScores on the dialog's tables

    const std::string& FileName() const { return fileName_; }
    int Column() const { return column_; }
    const LoadedSession& Tables() const { return tables_; }
    LoadedSession& Tables() { return tables_; }
    int QuestionCount() const { return tables_.QuestionCount; }
    // The question shown (CurrentQuestion kept inside the question count); nullptr without one.
    QuestionRec* Shown();

    // The steps of a refresh that need no window: scoring (and participation cleared without a
    // counted question, in the order of the layout), the texts of every label and box, the name
    // stored in its shown form and the deleted flag of a deleted question.
    QuestionView Refresh(ScoringLayout layout);

    // Navigation: true when the question changed (then show it again).
    bool Next();
    bool Previous();

    // Edits of the shown question and of the session (messages through course.Messages).
    bool ChooseCorrectAnswer(int listIndex);  // true: show again
    BoxCheck CheckPoints(int index, std::string_view text);
    void RemoveCap();                          // the cap check box unticked
    BoxCheck CheckCap(std::string_view text);
    BoxCheck CheckMinResponses(std::string_view text);
    BoxCheck CheckPointsAwarded(std::string_view text);
    DeleteOutcome DeleteQuestion();
    DeleteOutcome RestoreQuestion();
    void SetQuestionName(std::string_view text);  // every change of the title box

    // "Set and Close" after its refresh: participation cleared without a counted question, the
    // session file rewritten (each vote line with the student the registrations give it now,
    // unless the file names one), the session's old points taken off the rows present in it, the
    // file read back and merged into its column. False when nothing was written (the writer's
    // message was shown, or the file was changed by another command since the opening); the
    // gradebook is then as it was.
    bool SetAndClose();
    // Cancel and every other close of the window.
    void Cancel() { State.SuppressEvents = false; }

    // The session's question image files, found without regard to case.
    std::filesystem::path ScreenshotFile() const;
    std::filesystem::path ChartFile() const;

private:
    template <typename F>
    decltype(auto) OnTables(F&& work);
    std::filesystem::path SessionPath() const;
    int FindColumn() const;
    int16_t CountGraded();
    std::optional<std::string> FileBytes() const;
    static std::optional<ContentFingerprint> ContentKey(const std::optional<std::string>& bytes);
    // The students of the dialog's vote lines as the file, read again with the registrations of
    // now, gives them.
    void TakeStudentsFrom(std::string_view bytes);
    // Deletes or restores the question, tells how the participation requirement shifts and
    // applies the new one.
    DeleteOutcome ChangeCounted(QuestionRec& question, bool deleted);

    Course& course_;
    LoadedSession tables_;
    std::string fileName_;
    int column_ = 0;
    // What the session file held when the dialog read it; a file rewritten since then (renamed,
    // its votes rewritten by a registration change) is not overwritten with the older tables.
    std::optional<ContentFingerprint> openedContent_;
};

}  // namespace velmora
