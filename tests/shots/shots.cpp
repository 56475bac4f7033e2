// The scripted screenshot run.
#include "shots/shots.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "app/frmoptionsnew.h"
#include "app/startup.h"
#include "download/overwrite.h"
#include "download/ui/frmoverwrite.h"
#include "download/ui/frmpreview.h"
#include "download/ui/frmtransfers.h"
#include "filter/filterpad.h"
#include "filter/ui/frmrefinenew.h"
#include "listio/ui/frmexporthtml.h"
#include "main/mainstate.h"
#include "main/ui/linklistmodel.h"
#include "main/ui/linklistview.h"
#include "scanner/ui/frmscanner.h"
#include "scanner/ui/mainscanenv.h"
#include "tools/filenamegen.h"
#include "tools/ui/ctlstatusbar.h"
#include "tools/ui/frmfiler.h"
#include "tools/ui/frminfo.h"
#include "url/tarvik_url.h"
#include "widgets/icons.h"
#include "widgets/qtstrings.h"

namespace tv {

namespace {

// The files that scripts/screenshots.sh serves slowly under /slow/, the
// large one first.
// Four more of them, downloaded at once for the Downloads panel.
const char* const kParallelFiles[] = {"tarvik-2.4.1-amd64.tar.xz", "tarvik-2.4.1-arm64.tar.xz",
                                      "tarvik-2.4.1-i386.tar.xz", "tarvik-2.4.1-riscv64.tar.xz"};
const char* const kSlowFiles[] = {"tarvik-2.4.1-dvd.iso", "tarvik-2.4.1-dvd.iso.sha256",
                                  "tarvik-2.4.1-dvd.iso.sig"};

// The program's filter pad beside the main window, with a document that has
// one filter of each type. Its default file is in the script's own program
// folder, and the sequence ends without the close that would write it.
struct PadScene {
    FilterPad& pad;
    frmRefineNew* deck;

    PadScene(Program& p) : pad(p.controller->filterPadDocument()), deck(p.filterDeck.get()) {}

    FilterGen& filter(int i) { return *dynamic_cast<FilterGen*>(pad.list().EntryControl(i)); }
    int add(const char* type, const char* caption) {
        int i = pad.AddFilter(type);
        if (caption) pad.list().setCaption(i, caption);
        return i;
    }
    // The document of the pictures: two groups, five filters.
    void build() {
        GlistModel& l = pad.list();
        pad.AddGroup();
        l.setCaption(1, "pictures");
        int f = add("File Type", nullptr);
        l.MoveBlock(f, 1, DropZone::Into);
        filter(2).setCategoryChecked(4, true);  // image
        filter(2).setCategoryChecked(5, true);  // image other
        f = add("Find (and Replace)", "full size");
        filter(f).setFindReplace(
            {"thumb/", "full/", FindPosition::Anywhere, FindAction::Replace, false, false});
        l.setEntryIndex(0);
        pad.AddGroup();
        l.setCaption(4, "tidy up");
        f = add("Cleanup", nullptr);
        l.MoveBlock(f, 4, DropZone::Into);
        CleanupSettings rules;
        rules.set(kCleanupCutHash, true);
        rules.set(kCleanupNoApache, true);
        rules.set(kCleanupRemoveDoubles, true);
        filter(5).setCleanup(rules);
        f = add("OneWildcard*", "no banners");
        filter(f).setOneWildcard({kWildcardDelete, "ads/*.gif"});
        l.setEntryIndex(0);
        f = add("Pre- and Suf-fix", "archives only");
        filter(f).setPreSuffix({".zip", "", false, false});
    }
    // Only filter `open` shows its panel; it is selected.
    void open(int open) {
        GlistModel& l = pad.list();
        for (int i = 1; i <= l.EntryCount(); ++i)
            if (l.EntryControl(i)) l.setCollapsed(i, i != open);
        l.setEntryIndex(open);
        l.Size();
        l.Draw();
    }
};

void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button) {
    QMouseEvent e(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

// The screen around the main window and another window over or beside it.
QPixmap grabBoth(QWidget& main, QWidget& other) {
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect area = main.frameGeometry().united(other.frameGeometry());
    area = area.adjusted(-6, -6, 6, 6).intersected(screen->geometry());
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
}

struct Sequence {
    Program& p;
    std::unique_ptr<PadScene> pad;
    QPoint mainAt;
    QString folder;
    std::vector<std::function<void()>> steps;
    std::size_t next = 0;
    int waited = 0;
    std::unique_ptr<MainScanEnv> scanEnv;
    std::unique_ptr<frmScanner> scanner;
    std::unique_ptr<UrlInfo> info;
    std::unique_ptr<frmInfo> infoWindow;

    // The screen around the main window and the pad.
    void saveBoth(const char* name) {
        QScreen* screen = QGuiApplication::primaryScreen();
        QRect area = p.window->frameGeometry().united(pad->deck->frameGeometry());
        area = area.adjusted(-6, -6, 6, 6).intersected(screen->geometry());
        save(screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()), name);
    }
    void save(const QPixmap& pm, const char* name) {
        QString path = QDir(folder).filePath(toQString(name));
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
    auto* s = new Sequence{program, nullptr, {}, folder, {}, 0, 0, {}, {}, {}, {}};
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
    // 3a. Several rows selected with Shift and Ctrl, the List menu popped
    // up over them as the right button does.
    s->steps.push_back([s, &w, &c] {
        c.links().setSelection({2, 3, 4, 7}, 7);
        LinkListView* list = w.ListLinks();
        const QRect row = list->visualRect(w.listModel()->index(2));
        QMenu* menu = w.menu(QStringLiteral("zmL"));
        // Beside the rows' texts, from the first selected row down, so that
        // it stays inside the window.
        menu->popup(list->viewport()->mapToGlobal(QPoint(row.left() + 330, row.top())));
        QTimer::singleShot(600, &w, [s, &w, menu] {
            QScreen* screen = QGuiApplication::primaryScreen();
            QRect area = w.frameGeometry().united(menu->geometry());
            area = area.adjusted(-6, -6, 6, 6).intersected(screen->geometry());
            s->save(screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()),
                    "main-selection.png");
            menu->close();
            w.controller().links().select(3);  // as the scenes after it found it
            s->run(300);
        });
    });
    // 4. The filter pad beside the window, one editor panel open at a time.
    s->steps.push_back([s] {
        // Room for the pad at its default width at the main window's right.
        s->mainAt = s->p.window->pos();
        s->p.window->move(0, s->mainAt.y());
        s->p.window->resize(1024 - 12 - s->p.filterDeck->minimumWidth(), 540);
        s->run(400);
    });
    s->steps.push_back([s] {
        s->pad = std::make_unique<PadScene>(s->p);
        s->pad->deck->showWindow();
        s->pad->build();
        s->pad->open(2);
        // The category editor's edit area open, a category chosen.
        FileTypePanel& types = *s->pad->deck->editor(2)->panelAs<FileTypePanel>();
        types.fFTlist()->setCurrentRow(4);
        types.fFTcmdExpand()->click();
        s->run(600);
    });
    struct PanelShot {
        int entry;
        const char* file;
    };
    for (PanelShot shot : {PanelShot{2, "pad-file-type.png"}, PanelShot{3, "pad-find-replace.png"},
                           PanelShot{5, "pad-cleanup.png"}, PanelShot{6, "pad-wildcard.png"},
                           PanelShot{7, "pad-pre-suffix.png"}}) {
        s->steps.push_back([s, shot] {
            s->saveBoth(shot.file);
            const int next = shot.entry == 2 ? 3 : shot.entry == 3 ? 5 : shot.entry + 1;
            s->pad->open(next <= 7 ? next : 0);
            s->run(500);
        });
    }
    // 5. The pad applied with "tidy up" and "archives only" switched off: the
    // list keeps the pictures. Reset brings back the list of the Get for the
    // download further on.
    s->steps.push_back([s] {
        GlistModel& l = s->pad->pad.list();
        l.setEntryEnabled(4, false);
        l.setEntryEnabled(7, false);
        l.Draw();
        s->pad->deck->cApply(0)->click();
        s->run(500);
    });
    s->steps.push_back([s] {
        s->saveBoth("pad-applied.png");
        s->pad->deck->cApply(1)->click();
        GlistModel& l = s->pad->pad.list();
        l.setEntryEnabled(4, true);
        l.setEntryEnabled(7, true);
        l.Draw();
        s->run(400);
    });
    // 5b. "Why?" beside the pad after an Apply of every filter but "archives
    // only", over the list of the Get and three rows more: a thumbnail that
    // "full size" changes, a banner for "no banners" and a repeat of a
    // picture in capitals for the Cleanup. Reset brings back the list of the
    // Get again.
    s->steps.push_back([s, &c] {
        std::string spring;
        for (const std::string& row : c.links().rows())
            if (row.ends_with("gallery/spring.jpg")) spring = row;
        const std::string gallery = spring.substr(0, spring.size() - 10);
        c.links().append(gallery + "thumb/autumn.jpg");
        c.links().append(gallery.substr(0, gallery.size() - 8) + "ads/banner.gif");
        c.links().append(gallery + "Spring.jpg");
        GlistModel& l = s->pad->pad.list();
        l.setEntryEnabled(7, false);
        l.Draw();
        s->pad->deck->cApply(0)->click();
        s->pad->deck->cWhy()->click();
        s->run(600);
    });
    s->steps.push_back([s] {
        frmWhy* why = s->pad->deck->whyWindow();
        if (why) {
            s->save(grabBoth(*s->pad->deck, *why), "pad-why.png");
            why->hide();
        }
        s->pad->deck->cApply(1)->click();
        GlistModel& l = s->pad->pad.list();
        l.setEntryEnabled(7, true);
        l.Draw();
        s->run(400);
    });
    // 6. A drag in progress: "no banners" held over the middle of "pictures".
    s->steps.push_back([s] {
        Glist* list = s->pad->deck->list();
        GlistModel& l = s->pad->pad.list();
        const QPoint from(l.captionLeft(6) + 10, l.top(6) + 10);
        sendMouse(list, QEvent::MouseButtonPress, from, Qt::LeftButton);
        sendMouse(list, QEvent::MouseMove, from + QPoint(20, -40), Qt::NoButton);
        sendMouse(list, QEvent::MouseMove, QPoint(from.x() + 30, l.top(1) + 14), Qt::NoButton);
        s->run(500);
    });
    s->steps.push_back([s] {
        s->saveBoth("pad-drag.png");
        Glist* list = s->pad->deck->list();
        GlistModel& l = s->pad->pad.list();
        sendMouse(list, QEvent::MouseButtonRelease, QPoint(l.captionLeft(1) + 40, l.top(1) + 10),
                  Qt::LeftButton);
        s->pad->deck->hideWindow();
        s->p.window->resize(760, 540);
        s->p.window->move(s->mainAt);
        s->run(400);
    });
    // 7. The Re-Route menu opened from the menu bar, with the targets its
    // build at load found (scripts/screenshots.sh runs an aria2 for it),
    // photographed with the screen around the window and the menu.
    s->steps.push_back([s, &w] {
        QMenu* reroute = w.menu(QStringLiteral("zmR"));
        w.menuBar()->setActiveAction(reroute->menuAction());
        QTimer::singleShot(600, &w, [s, &w, reroute] {
            QScreen* screen = QGuiApplication::primaryScreen();
            QRect area = w.frameGeometry().united(reroute->geometry());
            area = area.adjusted(-6, -6, 6, 6).intersected(screen->geometry());
            s->save(screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()),
                    "reroute-menu.png");
            reroute->close();
            s->run(300);
        });
    });
    // 7a. The download's preview over the main window before the run: the
    // file that is there already, and the mirror's archive that the naming
    // gives the same path as the site's.
    s->steps.push_back([s, &w] {
        w.item(QStringLiteral("zmEpreview"))->trigger();
        auto* d = w.findChild<frmPreview*>();
        if (!d) {
            std::fprintf(stderr, "screenshot: the preview did not open\n");
            s->run(100);
            return;
        }
        d->resize(900, 540);
        d->table()->clearSelection();
        d->table()->setCurrentIndex(QModelIndex());
        Sequence::placeOver(w, *d, 40, 60);
        QTimer::singleShot(600, d, [s, &w, d] {
            s->save(grabBoth(w, *d), "download-preview.png");
            d->close();
            s->run(300);
        });
    });
    // 8. The download of the list into a folder where one of its files exists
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
    // 9. The docked log the download filled.
    s->steps.push_back([s, &w, &c] {
        s->save(w.grab(), "main-log.png");
        // Three addresses copied as any other program copies them, one a
        // line with LF line ends, then Clear && Paste.
        const std::string base = UrlBase(c.addressBox().text());
        QString list;
        for (const char* name : kSlowFiles)
            list += toQString(base + "slow/" + name) + QLatin1Char('\n');
        QApplication::clipboard()->setText(list);
        c.TvCommand(Cmd::ClearPaste);
        c.links().select(-1);
        s->run(400);
    });
    // 10. The pasted list.
    s->steps.push_back([s, &w] {
        s->save(w.grab(), "paste-list.png");
        s->run(200);
    });
    // 11. Its download from a server that sends 300 kB/s, photographed while
    // the first file is under way, so the caption (the file of the run, its
    // bytes, the speed and the time left) lies over both boxes, over the
    // current file's box alone and over the bare strip.
    s->steps.push_back([s, &w, &c] {
        auto* poll = new QTimer(&w);
        auto shot = std::make_shared<bool>(false);
        QObject::connect(poll, &QTimer::timeout, &w, [s, &w, &c, shot] {
            const StatusBarModel& bar = c.statusBar();
            if (*shot || bar.Mode() != 1 || bar.step() != 0 || bar.Percent() < 30 ||
                bar.Caption().find(" left") == std::string::npos)
                return;
            *shot = true;
            s->save(w.grab(), "download-progress.png");
        });
        poll->start(50);
        c.startDownload();
        poll->deleteLater();
        if (!*shot) std::fprintf(stderr, "screenshot: the download showed no progress\n");
        s->run(400);
    });
    // 11b. The status strip's speed-limit menu, opened with the right button.
    s->steps.push_back([s, &w] {
        ctlStatusBar* strip = w.StatusBar();
        const QPoint at = strip->mapToGlobal(QPoint(strip->width() / 3, strip->height() / 2));
        QTimer::singleShot(600, &w, [s, &w] {
            QWidget* menu = QApplication::activePopupWidget();
            QScreen* screen = QGuiApplication::primaryScreen();
            QRect area = w.frameGeometry();
            if (menu) area = area.united(menu->geometry());
            area = area.adjusted(-6, -6, 6, 6).intersected(screen->geometry());
            s->save(screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()),
                    "speed-limit-menu.png");
            if (menu) menu->close();
        });
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, strip->mapFromGlobal(at), at);
        QApplication::sendEvent(strip, &menuEvent);
        s->run(300);
    });
    // 11c. Four of the slowly served files downloaded at once, with the
    // Downloads panel beside the log listing each; then the run is stopped.
    s->steps.push_back([s, &w, &c] {
        const std::string base = UrlBase(c.addressBox().text());
        QString list;
        for (const char* name : kParallelFiles)
            list += toQString(base + "slow/" + name) + QLatin1Char('\n');
        QApplication::clipboard()->setText(list);
        c.TvCommand(Cmd::ClearPaste);
        c.links().select(-1);
        const Settings before = c.settings();
        c.settings().netparallel = 4;
        c.settings().netperserver = 4;
        c.settings().fileexistsdo = kExistsOverwrite;
        auto* poll = new QTimer(&w);
        auto shot = std::make_shared<bool>(false);
        QObject::connect(poll, &QTimer::timeout, &w, [s, &w, &c, shot] {
            const auto& running = c.transfers();
            if (*shot || running.size() < 4 || !w.downloadsPanel()->isVisible()) return;
            for (const TransferRow& t : running)
                if (t.progress.bytes < 200000 || t.progress.bytesPerSecond <= 0) return;
            *shot = true;
            w.downloadsPanel()->refresh();
            s->save(w.grab(), "downloads-panel.png");
            c.net().NetUrlReadStop();
            c.setState(kStateStopRequested);
        });
        poll->start(50);
        c.startDownload();
        poll->deleteLater();
        c.settings().netparallel = before.netparallel;
        c.settings().netperserver = before.netperserver;
        c.settings().fileexistsdo = before.fileexistsdo;
        if (!*shot) std::fprintf(stderr, "screenshot: the downloads panel showed no four files\n");
        s->run(400);
    });
    // 12. The HTML export's dialog over the main window, with a description.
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
    // 13. The filename generator beside the main window, after it filled the
    // list with a numbered series.
    s->steps.push_back([s, &w, &c] {
        FilenameGenerator& gen = c.filenameGenerator();
        gen.prefix = UrlBase(c.addressBox().text()) + "gallery/pic";
        gen.suffix = ".jpg";
        gen.range = "1-24";
        w.item(QStringLiteral("zmVind(2)"))->trigger();  // F9
        frmFiler* f = w.filerWindow();
        const QRect main = w.frameGeometry();
        f->move(std::min(main.right() - 140, 1024 - f->frameGeometry().width() - 4),
                main.top() + 150);
        gen.Generate();
        c.links().select(-1);
        QTimer::singleShot(600, f, [s, &w, f] {
            s->save(grabBoth(w, *f), "filename-generator.png");
            f->hide();
            s->run(100);
        });
    });
    // 14. The site scanner over the main window, photographed in the middle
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
        f.txtInStart()->setText(toQString(docs + "index.html"));
        f.scan().setStart(docs + "index.html");
        f.txtInBase()->setText(toQString(docs));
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
    // 15. The URL info window over the main window with the headers of a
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
    // 16. The preferences at each of their pages, the About page after a
    // version check against the loopback server, and one page in the
    // window at its minimum size.
    for (int entry = 1; entry <= kPrefPageCount + 1; ++entry) {
        s->steps.push_back([s, &program, entry] {
            PreferencesOpener& opener = *program.preferences;
            const bool small = entry > kPrefPageCount;
            opener.onOpen = [s, entry, small](frmOptionsNew& d) {
                const QPoint at = s->p.window->frameGeometry().topLeft() + QPoint(120, 20);
                d.move(at);
                if (small) d.resize(d.width(), d.minimumHeight());
                QTimer::singleShot(500, &d, [s, &d, entry, small] {
                    if (entry == static_cast<int>(PrefPage::About)) {
                        if (auto* check =
                                d.findChild<QPushButton*>(QStringLiteral("cmdHomepage(2)")))
                            check->click();
                    }
                    QTimer::singleShot(400, &d, [s, &d, entry, small] {
                        QScreen* screen = QGuiApplication::primaryScreen();
                        QRect area = d.frameGeometry().intersected(screen->geometry());
                        std::string name = "prefs-";
                        name +=
                            small ? "min-size"
                                  : toBytes(toQString(PrefPageCaption(static_cast<PrefPage>(entry)))
                                                .toLower()
                                                .replace(QLatin1Char(' '), QLatin1Char('-')));
                        name += ".png";
                        s->save(
                            screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()),
                            name.c_str());
                        d.button(PrefButton::Cancel)->click();
                    });
                });
            };
            opener.openAt(small ? static_cast<int>(PrefPage::Download) : entry);
            opener.onOpen = nullptr;
            s->run(200);
        });
    }
    // 16a. The Dir page's "...": the desktop's folder chooser over the
    // preferences, at the download folder, where "Create New Folder" makes
    // the folder to choose.
    s->steps.push_back([s, &program] {
        PreferencesOpener& opener = *program.preferences;
        opener.onOpen = [s](frmOptionsNew& d) {
            d.move(s->p.window->frameGeometry().topLeft() + QPoint(120, 20));
            QTimer::singleShot(500, &d, [s, &d] {
                auto* poll = new QTimer(&d);
                QObject::connect(poll, &QTimer::timeout, &d, [s, &d, poll] {
                    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                    if (!chooser || !chooser->isVisible()) return;
                    poll->stop();
                    QTimer::singleShot(600, chooser, [s, &d, chooser] {
                        s->save(grabBoth(d, *chooser), "folder-chooser.png");
                        chooser->reject();
                    });
                });
                poll->start(50);
                if (auto* browse = d.findChild<QToolButton*>(QStringLiteral("cFavCmd(0)")))
                    browse->click();
                poll->deleteLater();
                d.button(PrefButton::Cancel)->click();
            });
        };
        opener.openAt(static_cast<int>(PrefPage::Dir));
        opener.onOpen = nullptr;
        s->run(200);
    });
    // 17. The tray, where the desktop has a notification area.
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
    // 18. The tray menu, popped up at the icon as a right click does.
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
    // The desktop's notice of a run that ends while the window is in the
    // tray: two files, one of them missing on the server.
    s->steps.push_back([s, &w, &c] {
        const std::string base = UrlBase(c.addressBox().text());
        c.settings().fileexistsdo = kExistsOverwrite;
        c.links().assign({base + "checksums.txt", base + "talks/workshop.mp4"});
        c.setState(kStateReady);
        c.startDownload();
        QTimer::singleShot(1500, &w, [s] {
            // The corner where the notification daemon shows its notices.
            QScreen* screen = QGuiApplication::primaryScreen();
            const QRect all = screen->geometry();
            const QRect area(all.right() - 375, all.top(), 376, 88);
            s->save(screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()),
                    "notification.png");
            s->run(100);
        });
    });
    // 19. Done: end without the close sequence.
    s->steps.push_back([] { QCoreApplication::exit(0); });
    s->run(200);
}

void StartHandOffShot(Program& program, const QString& file) {
    frmMain& w = *program.window;
    w.resize(760, 540);
    auto waited = std::make_shared<int>(0);
    auto step = std::make_shared<std::function<void()>>();
    *step = [&program, &w, file, waited, step] {
        MainController& c = *program.controller;
        if ((c.State() != kStateReady || c.links().empty()) && ++*waited < 300) {
            QTimer::singleShot(100, &w, *step);
            return;
        }
        QTimer::singleShot(300, &w, [&w, file] {
            bool ok = w.grab().save(file, "PNG");
            std::fprintf(stderr, "screenshot %s: %s\n", ok ? "saved" : "FAILED", qPrintable(file));
            QCoreApplication::exit(ok ? 0 : 1);
        });
    };
    QTimer::singleShot(200, &w, *step);
}

}  // namespace tv
