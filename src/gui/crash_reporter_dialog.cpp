#include "gui/crash_reporter_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ZTV {

namespace {

constexpr int kButtonWidth = 120;
constexpr int kEmailIndent = 20;

} // namespace

CrashReporterDialog::CrashReporterDialog()
{
    setWindowTitle(QObject::tr("Zentavio Crash Reporter"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);

    auto* intro = new QLabel(
        QObject::tr("<b>We're Sorry</b><br/><br/>The application had a problem and crashed.") +
            QStringLiteral("<br/><br/>") +
            QObject::tr("To help us diagnose and fix the problem, you can send us a crash report.") +
            QStringLiteral("<br/><br/>") +
            QObject::tr("Please note, that you will need an active internet connection for this to work. The uploaded "
                        "minidump file can be large and it may take quite some time, depending on your internet "
                        "connection (open Details for file size).<br/><br/>The uploading is in the background and "
                        "will stop whenever the internet is no longer present."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* sendRow = new QHBoxLayout;
    sendRow->setContentsMargins(6, 6, 6, 6);
    sendCheck_ = new QCheckBox(QObject::tr("Tell about this crash so we can fix it"), this);
    sendCheck_->setChecked(true);
    sendRow->addWidget(sendCheck_);
    layout->addLayout(sendRow);

    auto* details = new QVBoxLayout;
    details->setContentsMargins(32, 0, 8, 4);
    detailsButton_ = new QPushButton(QObject::tr("Details"), this);
    details->addWidget(detailsButton_, 0, Qt::AlignLeft);
    details->addWidget(new QLabel(QObject::tr("Add a comment (optional):"), this));
    commentEdit_ = new QPlainTextEdit(this);
    commentEdit_->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    commentEdit_->setMinimumHeight(kMinimumCommentHeight);
    details->addWidget(commentEdit_);
    contactCheck_ = new QCheckBox(QObject::tr("Allow the developers to contact me about this report"), this);
    details->addWidget(contactCheck_);
    emailEdit_ = new QLineEdit(this);
    emailEdit_->setTextMargins(kEmailIndent, 0, 0, 0);
    emailEdit_->setEnabled(false);
    emailEdit_->setPlaceholderText(QObject::tr("Enter your email address here"));
    details->addWidget(emailEdit_);
    auto* submitted = new QLabel(QObject::tr("Your crash report will be submitted before you quit or restart"), this);
    submitted->setWordWrap(true);
    details->addWidget(submitted);
    layout->addLayout(details);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* restart = new QPushButton(QObject::tr("Restart"), this);
    restart->setFixedWidth(kButtonWidth);
    restart->setDefault(true);
    restart->setFocus();
    connect(restart, &QPushButton::clicked, this, &QDialog::accept);
    auto* quit = new QPushButton(QObject::tr("Quit"), this);
    quit->setFixedWidth(kButtonWidth);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(restart, 0, Qt::AlignRight);
    buttons->addWidget(quit, 0, Qt::AlignRight);
    layout->addLayout(buttons);

    setMinimumWidth(kMinimumWidth);
    setMinimumHeight(kMinimumHeight);
}

void CrashReporterDialog::showPlaced()
{
    show();
    // The word-wrapped texts need more height the narrower the dialog is: the minimum follows its width.
    const int needed =
        layout()->hasHeightForWidth() ? layout()->minimumHeightForWidth(width()) : layout()->minimumSize().height();
    setMinimumHeight(std::max(kMinimumHeight, needed));
    const int excess = height() - minimumHeight();
    setGeometry(x(), y() + excess / 2, width(), minimumHeight());
}

} // namespace ZTV
