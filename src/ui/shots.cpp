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
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "download/ui/frmoverwrite.h"
#include "listio/ui/frmexporthtml.h"
#include "main/mainstate.h"
#include "main/ui/linklistmodel.h"
#include "main/ui/linklistview.h"
#include "tools/filenamegen.h"
#include "tools/ui/frmfiler.h"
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

// The generator's owner for the picture: the main window's list, State and
// status bar, the buttons following the State table.
class ShotGeneratorEnv : public GeneratorEnv {
  public:
    explicit ShotGeneratorEnv(MainController& c) : c_(c) {}
    int State() const override { return c_.State(); }
    void setState(int state) override {
        c_.setState(state);
        Interface_Set_State(state);
    }
    LinkList& links() override { return c_.links(); }
    void Interface_Status(const std::string& text) override { c_.Interface_Status(text); }
    void Interface_Statusbar_Resize(int percent) override {
        c_.Interface_Statusbar_Resize(percent);
    }
    void Interface_Set_State(int state) override {
        if (window) window->stateApplied(ControlEnabled(StateControl::GeneratorApply, state));
    }
    frmFiler* window = nullptr;

  private:
    MainController& c_;
};

// The screen around the main window and another window over or beside it.
QPixmap grabBoth(QWidget& main, QWidget& other) {
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect area = main.frameGeometry().united(other.frameGeometry());
    area = area.adjusted(-6, -6, 6, 6).intersected(screen->geometry());
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
}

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
                s->save(grabBoth(w, *d), "overwrite.png");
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
    // 8. The HTML export's dialog over the main window, with a description.
    s->steps.push_back([s, &w, &c] {
        auto* d = new frmExportHtml(&w);
        ExportHtmlOptions o;
        o.title = c.addressBox().text();
        o.newWindow = true;
        o.description = "The release files of 2.4.1,\r\nwith <b>checksums</b> and signature.";
        QTimer::singleShot(600, d, [s, &w, d] {
            s->save(grabBoth(w, *d), "export-html.png");
            d->cmd(1)->click();
        });
        d->Show(o);
        d->deleteLater();
        s->run(300);
    });
    // 9. The filename generator beside the main window, after it filled the
    // list with a numbered series.
    s->steps.push_back([s, &w, &c] {
        auto* env = new ShotGeneratorEnv(c);
        auto* gen = new FilenameGenerator(c.host(), *env);
        gen->prefix = UrlBase(c.addressBox().text()) + "gallery/pic";
        gen->suffix = ".jpg";
        gen->range = "1-24";
        auto* f = new frmFiler(*gen, &w);
        env->window = f;
        const QRect main = w.frameGeometry();
        f->move(std::min(main.right() - 140, 1024 - f->frameGeometry().width() - 4),
                main.top() + 150);
        f->show();
        gen->Generate();
        c.links().select(-1);
        QTimer::singleShot(600, f, [s, &w, f] {
            s->save(grabBoth(w, *f), "filename-generator.png");
            f->hide();
            s->run(100);
        });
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
