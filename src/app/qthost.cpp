// Qt implementations of the host's desktop services.
#include "app/qthost.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <ctime>

#include "core/program.h"
#include "listio/ui/filedialog.h"
#include "url/tarvik_url.h"
#include "widgets/qtstrings.h"

namespace tv {

namespace {
constexpr long long kPumpEveryMs = 16;
constexpr int kInputChars = 80;
}  // namespace

QString QtDialogTitle(const std::string& title) {
    return title.empty() ? QApplication::applicationName() : toQString(title);
}

namespace {
// The coarse monotonic clock: a few nanoseconds to read, a few milliseconds
// of resolution, which is all a 16 ms pump interval needs.
long long coarseMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
}  // namespace

void QtHost::yield() {
    if (inYield_) return;
    if (coarseMs() - lastPumpMs_ < kPumpEveryMs) return;
    inYield_ = true;
    QCoreApplication::processEvents();
    inYield_ = false;
    ++pumps_;
    lastPumpMs_ = coarseMs();
}

void QtHost::idle(int maxMs) {
    // Inside a handler that a pump started the outer pump owns the events.
    if (inYield_) {
        Host::idle(maxMs);
        return;
    }
    inYield_ = true;
    // The event loop sleeps until something arrives; the timer is the
    // something when nothing else does.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(std::max(0, maxMs));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    inYield_ = false;
    ++pumps_;
    lastPumpMs_ = coarseMs();
}

MsgResult QtHost::message(const MsgBox& box) {
    QMessageBox m(parent_);
    m.setWindowTitle(QtDialogTitle(box.title));
    m.setText(toQString(box.text));
    switch (box.icon) {
        case MsgIcon::None:
            m.setIcon(QMessageBox::NoIcon);
            break;
        case MsgIcon::Information:
            m.setIcon(QMessageBox::Information);
            break;
        case MsgIcon::Question:
            m.setIcon(QMessageBox::Question);
            break;
        case MsgIcon::Exclamation:
            m.setIcon(QMessageBox::Warning);
            break;
        case MsgIcon::Critical:
            m.setIcon(QMessageBox::Critical);
            break;
    }
    struct B {
        QMessageBox::StandardButton q;
        MsgResult r;
    };
    std::vector<B> buttons;
    switch (box.buttons) {
        case MsgButtons::Ok:
            buttons = {{QMessageBox::Ok, MsgResult::Ok}};
            break;
        case MsgButtons::OkCancel:
            buttons = {{QMessageBox::Ok, MsgResult::Ok}, {QMessageBox::Cancel, MsgResult::Cancel}};
            break;
        case MsgButtons::YesNo:
            buttons = {{QMessageBox::Yes, MsgResult::Yes}, {QMessageBox::No, MsgResult::No}};
            break;
        case MsgButtons::YesNoCancel:
            buttons = {{QMessageBox::Yes, MsgResult::Yes},
                       {QMessageBox::No, MsgResult::No},
                       {QMessageBox::Cancel, MsgResult::Cancel}};
            break;
        case MsgButtons::AbortRetryIgnore:
            buttons = {{QMessageBox::Abort, MsgResult::Abort},
                       {QMessageBox::Retry, MsgResult::Retry},
                       {QMessageBox::Ignore, MsgResult::Ignore}};
            break;
        case MsgButtons::RetryCancel:
            buttons = {{QMessageBox::Retry, MsgResult::Retry},
                       {QMessageBox::Cancel, MsgResult::Cancel}};
            break;
    }
    QMessageBox::StandardButtons all;
    for (const B& b : buttons) all |= b.q;
    m.setStandardButtons(all);
    std::size_t def = box.defaultButton < 0 ? 0 : static_cast<std::size_t>(box.defaultButton);
    if (def >= buttons.size()) def = 0;
    m.setDefaultButton(buttons[def].q);
    // Escape gives the last button (Cancel or No), as the platform dialogs do.
    m.setEscapeButton(buttons.back().q);
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    int answer = m.exec();
    QApplication::restoreOverrideCursor();
    for (const B& b : buttons) {
        if (answer == b.q) return b.r;
    }
    return buttons.back().r;
}

std::optional<std::string> QtHost::input(const std::string& prompt, const std::string& title,
                                         const std::string& defaultText) {
    QInputDialog d(parent_);
    d.setWindowTitle(QtDialogTitle(title));
    d.setLabelText(toQString(prompt));
    d.setInputMode(QInputDialog::TextInput);
    d.setTextValue(toQString(defaultText));
    // Room for an address of 80 characters (the Edit Entry box), within the screen.
    if (auto* edit = d.findChild<QLineEdit*>()) {
        const QRect screen = d.screen()->availableGeometry();
        // An "x" is as wide as an address's characters on average; two more
        // for the frame and the margins.
        const QFontMetrics fm = edit->fontMetrics();
        const int want = fm.horizontalAdvance(QString(kInputChars + 2, QLatin1Char('x')));
        edit->setMinimumWidth(std::min(want, screen.width() * 9 / 10));
    }
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    const QString text = d.textValue();
    // An answer the user left as it was is the default's own bytes, which need
    // not be UTF-8 and would not survive the display round trip.
    if (text == toQString(defaultText)) return defaultText;
    return toBytes(text);
}

void QtHost::setBusy(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++busyDepth_;
    } else if (busyDepth_ > 0) {
        --busyDepth_;
        QApplication::restoreOverrideCursor();
    }
}

bool QtHost::clipboardHasText() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText() && !data->text().isEmpty();
}

std::string QtHost::clipboardText() {
    return toBytes(QApplication::clipboard()->text());
}

void QtHost::setClipboardText(const std::string& text) {
    if (text.empty()) {
        QApplication::clipboard()->clear();
    } else {
        QApplication::clipboard()->setText(toQString(text));
    }
}

bool QtHost::shellOpen(const std::string& target) {
    QString t = toQString(target);
    QUrl url = UrlSchemePrefix(target).empty() ? QUrl::fromUserInput(t) : QUrl(t);
    return QDesktopServices::openUrl(url);
}

std::optional<std::string> QtHost::openFileDialog(const FileDialogRequest& req) {
    QString path = FileDialog(false, toQString(req.initialPath), toQString(req.initialFolder),
                              QtDialogTitle(req.title), req.filter, parent_, QString());
    if (path.isEmpty()) return std::nullopt;
    return toBytes(path);
}

std::optional<std::string> QtHost::saveFileDialog(const FileDialogRequest& req) {
    QString path =
        FileDialog(true, toQString(req.initialPath), toQString(req.initialFolder),
                   QtDialogTitle(req.title), req.filter, parent_, toQString(req.defaultExtension));
    if (path.isEmpty()) return std::nullopt;
    return toBytes(path);
}

std::optional<std::string> QtHost::chooseFolder(const std::string& title,
                                                const std::string& initial) {
    // Over the window it is asked from (the preferences' Dir page, or the main window).
    QWidget* over = QApplication::activeWindow();
    if (!over) over = parent_;
    QString path =
        QFileDialog::getExistingDirectory(over, QtDialogTitle(title), toQString(initial));
    if (path.isEmpty()) return std::nullopt;
    return toBytes(path);
}

int QtHost::startProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& stdinText) {
    return StartDetachedProgram(program, args, stdinText);
}

int QtHost::runProgram(const std::string& program, const std::vector<std::string>& args,
                       int maxMs) {
    return RunProgramWait(program, args, maxMs, this);
}

}  // namespace tv
