// The scripted screenshot run.
#include "ui/shots.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "download/ui/frmoverwrite.h"
#include "main/ui/linklistmodel.h"
#include "main/ui/linklistview.h"
#include "scanner/ui/frmscanner.h"
#include "scanner/ui/mainscanenv.h"
#include "tools/ui/frminfo.h"
#include "ui/icons.h"
#include "ui/startup.h"
#include "url/tarvik_url.h"

namespace tv {

namespace {

// The files that scripts/screenshots.sh serves slowly under /slow/, the
// large one first.
const char* const kSlowFiles[] = {"tarvik-2.4.1-dvd.iso", "tarvik-2.4.1-dvd.iso.sha256",
                                  "tarvik-2.4.1-dvd.iso.sig"};

QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

struct Sequence {
    Program& p;
    QString folder;
    std::vector<std::function<void()>> steps;
    std::size_t next = 0;
    int waited = 0;
    std::unique_ptr<MainScanEnv> scanEnv;
    std::unique_ptr<frmScanner> scanner;
    std::unique_ptr<UrlInfo> info;
    std::unique_ptr<frmInfo> infoWindow;

    void save(const QPixmap& pm, const char* name) {
        QString path = QDir(folder).filePath(QString::fromUtf8(name));
        bool ok = pm.save(path, "PNG");
        std::fprintf(stderr, "screenshot %s: %s\n", ok ? "saved" : "FAILED", qPrintable(path));
    }
    // Puts a window over the main window, offset by (dx, dy) but inside
    // the screen with its frame.
    static void placeOver(QWidget& main, QWidget& other, int dx, int dy) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QSize frame = main.frameGeometry().size() - main.geometry().size();
        QPoint at = main.frameGeometry().topLeft() + QPoint(dx, dy);
        at.setX(std::min(at.x(), screen.right() - other.width() - frame.width() - 8));
        at.setY(std::min(at.y(), screen.bottom() - other.height() - frame.height() - 8));
        other.move(at);
    }
    // The screen around the main window and another window over it.
    void saveOver(QWidget& main, QWidget& other, const char* name) {
        QScreen* screen = QGuiApplication::primaryScreen();
        QRect area = main.frameGeometry().united(other.frameGeometry());
        area = area.adjusted(-6, -6, 6, 6).intersected(screen->geometry());
        save(screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()), name);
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
    auto* s = new Sequence{program, folder, {}, 0, 0, {}, {}, {}, {}};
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
        if (!c.toolbarVisible()) c.toggleToolbar();
        s->run(400);
    });
    // 4. The download of the list into a folder where one of its files exists
    // already: the file-exists question over the main window, photographed
    // with the screen around both and answered Skip, as any further one is.
    s->steps.push_back([s, &w, &c] {
        auto* poll = new QTimer(&w);
        auto shot = std::make_shared<bool>(false);
        QObject::connect(poll, &QTimer::timeout, &w, [s, &w, shot] {
            auto* d = qobject_cast<frmOverwrite*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible() || d->property("answering").toBool()) return;
            d->setProperty("answering", true);
            if (*shot) {
                d->cCmd(kOverwriteSkip)->click();
                return;
            }
            *shot = true;
            QTimer::singleShot(600, d, [s, &w, d] {
                QScreen* screen = QGuiApplication::primaryScreen();
                QRect area = w.frameGeometry().united(d->frameGeometry());
                area = area.adjusted(-6, -6, 6, 6).intersected(screen->geometry());
                s->save(screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()),
                        "overwrite.png");
                d->cCmd(kOverwriteSkip)->click();
            });
        });
        poll->start(50);
        c.startDownload();
        poll->deleteLater();
        if (!*shot) std::fprintf(stderr, "screenshot: the download asked no question\n");
        s->run(400);
    });
    // 5. The docked log the download filled.
    s->steps.push_back([s, &w, &c] {
        s->save(w.grab(), "main-log.png");
        // Three addresses copied as any other program copies them, one a
        // line with LF line ends, then Clear && Paste.
        const std::string base = UrlBase(c.addressBox().text());
        QString list;
        for (const char* name : kSlowFiles) list += Q(base + "slow/" + name) + QLatin1Char('\n');
        QApplication::clipboard()->setText(list);
        c.TvCommand(Cmd::ClearPaste);
        c.links().select(-1);
        s->run(400);
    });
    // 6. The pasted list.
    s->steps.push_back([s, &w] {
        s->save(w.grab(), "paste-list.png");
        s->run(200);
    });
    // 7. Its download from a server that sends 300 kB/s, photographed while
    // the first file is under way, so the caption lies over both boxes, over
    // the current file's box alone and over the bare strip.
    s->steps.push_back([s, &w, &c] {
        auto* poll = new QTimer(&w);
        auto shot = std::make_shared<bool>(false);
        QObject::connect(poll, &QTimer::timeout, &w, [s, &w, &c, shot] {
            const StatusBarModel& bar = c.statusBar();
            if (*shot || bar.Mode() != 1 || bar.step() != 0 || bar.Percent() < 30) return;
            *shot = true;
            s->save(w.grab(), "download-progress.png");
        });
        poll->start(50);
        c.startDownload();
        poll->deleteLater();
        if (!*shot) std::fprintf(stderr, "screenshot: the download showed no progress\n");
        s->run(400);
    });
    // 8. The site scanner over the main window, photographed in the middle
    // of a crawl of /docs/ (served slowly): the to-do list, the counts and
    // the percentage in the caption, the collected rows in the main list
    // behind. Then the crawl is stopped as the Stop button's Yes does.
    s->steps.push_back([s, &w, &c] {
        s->scanEnv = std::make_unique<MainScanEnv>(c);
        s->scanner = std::make_unique<frmScanner>(
            c.host(), c.settings(), *s->scanEnv,
            ScannerPictures{tvIcon(TvIcon::Play), tvIcon(TvIcon::Pause), tvIcon(TvIcon::Stop)});
        frmScanner& f = *s->scanner;
        f.resize(540, 330);
        Sequence::placeOver(w, f, 300, 250);
        f.show();
        const std::string docs = UrlBase(c.addressBox().text()) + "docs/";
        f.txtInStart()->setText(Q(docs + "index.html"));
        f.scan().setStart(docs + "index.html");
        f.txtInBase()->setText(Q(docs));
        f.scan().setBase(docs);
        auto* poll = new QTimer(&f);
        auto shot = std::make_shared<bool>(false);
        QObject::connect(poll, &QTimer::timeout, &f, [s, &w, &f, shot] {
            SiteScan& scan = f.scan();
            if (*shot || scan.done().size() < 9 || scan.toDo().size() < 6) return;
            *shot = true;
            w.repaint();
            f.repaint();  // the to-do list as it stands, not as last painted
            s->saveOver(w, f, "scanner-crawl.png");
            scan.setState(kScanStopRequested);
            if (scan.net()) scan.net()->NetUrlReadStop();
        });
        poll->start(50);
        f.zcAny(0)->click();
        poll->deleteLater();
        if (!*shot) std::fprintf(stderr, "screenshot: the crawl ended before its picture\n");
        f.hide();
        s->run(400);
    });
    // 9. The URL info window over the main window with the headers of a
    // relative entry, fetched after the BASE with the page as Referer.
    s->steps.push_back([s, &w, &c] {
        s->info = std::make_unique<UrlInfo>(c.host(), c.settings(), c.links());
        s->infoWindow = std::make_unique<frmInfo>(*s->info, &w);
        frmInfo& f = *s->infoWindow;
        f.resize(600, 430);
        Sequence::placeOver(w, f, 250, 150);
        f.GetInfo("manual.pdf", &w, c.addressBox().text(), c.doc().base());
        s->run(300);
    });
    s->steps.push_back([s] {
        s->infoWindow->cmd(0)->click();
        s->run(500);
    });
    s->steps.push_back([s, &w] {
        s->saveOver(w, *s->infoWindow, "info-result.png");
        s->infoWindow->hide();
        s->run(200);
    });
    // 10. The tray, where the desktop has a notification area.
    s->steps.push_back([s, &w] {
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            w.showMinimized();
            s->run(1000);
        } else {
            std::fprintf(stderr, "screenshot: no notification area, no tray picture\n");
            s->next = s->steps.size() - 1;
            s->run(0);
        }
    });
    // 11. The tray menu, popped up at the icon as a right click does.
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
    // 12. Done: end without the close sequence.
    s->steps.push_back([] { QCoreApplication::exit(0); });
    s->run(200);
}

}  // namespace tv
