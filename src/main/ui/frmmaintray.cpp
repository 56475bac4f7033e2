// The tray mode of the main window.
#include "main/ui/frmmaintray.h"

#include <QTimer>

namespace tv {

// Swaps the main window for a tray icon and back. windowStateChanged() notes whether the window
// was maximised and, on minimising, queues set(true); a click on the icon calls set(false). The
// icon is made once and then only hidden and shown, so setMenu() must come before the first
// set(true).
frmMainTray::~frmMainTray() {
    // The window is the icon's parent and may have deleted it already; the QPointer is null then.
    if (icon_) delete icon_;
}

void frmMainTray::set(bool on) {
    if (on == active_) return;
    active_ = on;
    if (on) {
        for (QAction* a : hidden_) a->setVisible(false);
        window_.hide();
        if (!icon_) {
            icon_ = new QSystemTrayIcon(window_.windowIcon(), &window_);
            icon_->setObjectName(QStringLiteral("trayIcon"));
            icon_->setContextMenu(menu_);
            connect(icon_, &QSystemTrayIcon::activated, this,
                    [this](QSystemTrayIcon::ActivationReason why) {
                        if (why == QSystemTrayIcon::Trigger) set(false);
                    });
        }
        icon_->setToolTip(window_.windowTitle());
        icon_->show();
    } else {
        if (icon_) icon_->hide();
        if (wasMaximized_) {
            window_.showMaximized();
        } else {
            window_.showNormal();
        }
        window_.raise();
        window_.activateWindow();
        for (QAction* a : hidden_) a->setVisible(true);
    }
}

void frmMainTray::windowStateChanged() {
    if (active_) return;
    if (window_.isMinimized()) {
        if (available_ || QSystemTrayIcon::isSystemTrayAvailable()) {
            QTimer::singleShot(0, this, [this] {
                // Checked again because the window may have been restored before the queued call
                // ran.
                if (window_.isMinimized()) set(true);
            });
        }
    } else {
        wasMaximized_ = window_.isMaximized();
    }
}

}  // namespace tv
