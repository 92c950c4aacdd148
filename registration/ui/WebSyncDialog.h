#pragma once
// frmWebSync: the modal dialog of the web registration sync. It walks the gradebook rows, looks
// every unregistered remote up at the registration source, offers the matching roster students
// for accept or ignore, checks every registered remote at the end and reports.

#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>
#include <optional>
#include <string>

#include "registration/WebSync.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace velmora {

class HttpClient;
struct Course;

class WebSyncDialog : public QDialog {
    Q_OBJECT
public:
    // http may be null: every page is then unreachable.
    WebSyncDialog(Course& course, HttpClient* http, QWidget* parent = nullptr);
    ~WebSyncDialog() override;

    // The dialog ended by Cancel (read by the main window).
    bool BlnCancel = false;
    // The sync behind the dialog: its public members GotFlatData, SQLServer, HostURL,
    // HighestMatchScore and OpenedConflictFile, and the sync's tables.
    WebSync& Sync() { return sync_; }

    enum class Stage { Welcome, Synchronizing, Verify, Confirming, Done };
    void SetStage(Stage stage);
    Stage CurrentStage() const { return stage_; }
    // Runs the walk until it must wait: for a page, for the instructor, or for the end.
    void ProcessNextRow();
    void FillWebList();

    // Handlers (public so the tests and the command can drive them).
    void wSync_Click();
    void wAccept_Click();
    void wIgnore_Click();
    void wCancel_Click();
    void wWebList_Click();

    // True while the walk waits for a page.
    bool IsFetching() const { return fetching_; }
    // True while the walk is under way: a page is awaited or its next step is queued. The
    // dialog rests (false) in the welcome stage, while the verify stage waits for the
    // instructor, and once the walk is done; a stage shown while the walk is busy may pass
    // without a click (an automatic accept).
    bool IsBusy() const { return walking_ && !awaitingChoice_; }
    // True when every text shown fits its box.
    bool TextsFit() const;
    // The note as it is broken into lines on the screen.
    QStringList NoteLines() const;

protected:
    // Esc and the close box act as the Cancel (or Done) button.
    void reject() override;

private:
    void FormLoad();
    void SetNote(const std::string& text);
    void ShowProgressLine(const std::string& text);
    void DrawProgressLine();
    void StartFetch();
    void AcceptSelected();
    void EndWalk();

    Course& course_;
    HttpClient* http_;
    WebSync sync_;
    Stage stage_ = Stage::Welcome;
    int progressCounter_ = 1;
    bool walking_ = false;
    bool fetching_ = false;
    bool awaitingChoice_ = false;   // the verify stage waits for Accept, Ignore or Cancel
    bool continuing_ = false;       // a continuation of the walk is queued
    bool inWalk_ = false;           // ProcessNextRow is running
    bool automaticAccept_ = false;
    unsigned fetchSerial_ = 0;
    QElapsedTimer progressDrawn_;      // since the progress line was last drawn
    bool progressDrawQueued_ = false;  // a later drawing of it is due
    std::optional<QString> progressDue_;  // the text it takes then

    QWidget* image1_ = nullptr;
    QLabel* wNote_ = nullptr;
    QLabel* wWhich_ = nullptr;
    QLabel* wWebListLabel_ = nullptr;
    QListWidget* wWebList_ = nullptr;
    QLabel* wListLabel_ = nullptr;
    QListWidget* wList_ = nullptr;
    QPushButton* wSync_ = nullptr;
    QPushButton* wAccept_ = nullptr;
    QPushButton* wIgnore_ = nullptr;
    QPushButton* wCancel_ = nullptr;
};

}  // namespace velmora
