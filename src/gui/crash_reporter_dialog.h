#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ZTV {

/// The crash reporter's window: the apology, the choice to send a report, a comment, permission to be
/// contacted with an e-mail address, and Restart and Quit. Its minimum height is what its layout needs at its
/// width, at least 360 pixels, so that no text is cut and no field covers another. Main thread.
class CrashReporterDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 420;
    static constexpr int kMinimumHeight = 360;
    static constexpr int kMinimumCommentHeight = 70;

    CrashReporterDialog();

    /// Shows the dialog at its minimum height, its top edge moved down by half of what it was taller.
    void showPlaced();

    QCheckBox* sendCheck() const { return sendCheck_; }
    QPushButton* detailsButton() const { return detailsButton_; }
    QPlainTextEdit* commentEdit() const { return commentEdit_; }
    QCheckBox* contactCheck() const { return contactCheck_; }
    QLineEdit* emailEdit() const { return emailEdit_; }

private:
    QCheckBox* sendCheck_;
    QPushButton* detailsButton_;
    QPlainTextEdit* commentEdit_;
    QCheckBox* contactCheck_;
    QLineEdit* emailEdit_;
};

} // namespace ZTV
