// The scripted screenshot run.
#include "ui/shots.h"

#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "ui/linklistmodel.h"
#include "ui/linklistview.h"
#include "ui/startup.h"

namespace tv {

namespace {

struct Sequence {
    Program& p;
    QString folder;
    std::vector<std::function<void()>> steps;
    std::size_t next = 0;
    int waited = 0;

    void save(const QPixmap& pm, const char* name) {
        QString path = QDir(folder).filePath(QString::fromUtf8(name));
        bool ok = pm.save(path, "PNG");
        std::fprintf(stderr, "screenshot %s: %s\n", ok ? "saved" : "FAILED", qPrintable(path));
    }
    void run(int delayMs) {
        QTimer::singleShot(delayMs, p.window.get(), [this] {
            if (next >= steps.size()) return;
            steps[next++]();
        });
    }
};

}  // namespace

void StartShotSequence(Program& program, const QString& folder) {
    QDir().mkpath(folder);
    auto* s = new Sequence{program, folder, {}, 0, 0};
    MainController& c = *program.controller;
    frmMain& w = *program.window;
    w.resize(760, 540);

    // 1. Wait for the Get of the command line.
    s->steps.push_back([s, &c] {
        bool done = c.State() == kStateReady && !c.links().empty();
        if (!done && ++s->waited < 300) {
            --s->next;
            s->run(100);
            return;
        }
        c.links().select(3);
        s->run(300);
    });
    // 2. The list.
    s->steps.push_back([s, &w, &c] {
        s->save(w.grab(), "main-list.png");
        c.toggleView();
        s->run(300);
    });
    // 3. The source view.
    s->steps.push_back([s, &w, &c] {
        s->save(w.grab(), "main-source.png");
        c.toggleView();
        // The log as a download run fills it, with the folder toolbar shown.
        const LinkList& l = c.links();
        std::string base = c.doc().base().empty() ? c.addressBox().text() : c.doc().base();
        if (l.size() > 4) {
            c.log().addMessage("Error: 404 Not Found - Url: " + JoinBase(base, l.row(4)));
            c.log().addMessage("skipping: is text/html - Url: " + JoinBase(base, l.row(1)));
        }
        c.log().addMessage("Warning: file exists, skipped - Url: " + JoinBase(base, l.row(0)));
        if (!c.toolbarVisible()) c.toggleToolbar();
        s->run(400);
    });
    // 4. The docked log.
    s->steps.push_back([s, &w] {
        s->save(w.grab(), "main-log.png");
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            w.showMinimized();
            s->run(1000);
        } else {
            std::fprintf(stderr, "screenshot: no notification area, no tray picture\n");
            s->next = s->steps.size() - 1;
            s->run(0);
        }
    });
    // 5. The tray menu, popped up at the icon as a right click does.
    s->steps.push_back([s, &w] {
        QMenu* file = w.menu(QStringLiteral("zmF"));
        QPoint at = w.trayIcon() ? w.trayIcon()->geometry().topLeft() : QPoint(800, 700);
        QScreen* screen = QGuiApplication::primaryScreen();
        at.ry() -= file->sizeHint().height();
        at.rx() -= file->sizeHint().width() - 24;
        file->popup(at);
        QTimer::singleShot(600, &w, [s, &w, file, screen] {
            // The corner of the screen with the menu and the icon.
            QRect area = file->geometry();
            if (w.trayIcon()) area = area.united(w.trayIcon()->geometry());
            area = area.adjusted(-60, -40, 40, 40).intersected(screen->geometry());
            s->save(screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()),
                    "tray-menu.png");
            file->close();
            s->run(100);
        });
    });
    // 6. Done: end without writing histories or settings.
    s->steps.push_back([] { QCoreApplication::exit(0); });
    s->run(200);
}

}  // namespace tv
