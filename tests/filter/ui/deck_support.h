// What the pad window tests share: a stand-in main window (a plain window
// that records the commands, F8 presses and keys the pad passes it), the
// pad's environment that sets the window's apply buttons on every State as
// the main window does, and the pad window over both with its default file
// in a fresh folder, shown on the offscreen platform; plus the points of a
// row's zones to click at.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <string>
#include <vector>

#include "filter/pad_support.h"
#include "filter/ui/frmrefinenew.h"
#include "support/tempdir.h"

namespace tv::test {

class DeckOwner : public FilterDeckOwner {
  public:
    QWidget main;
    std::vector<int> commands;
    std::vector<int> keys;
    int toggles = 0;

    QWidget* mainWindow() override { return &main; }
    void mainCommand(int command) override { commands.push_back(command); }
    void ToggleFilterDeck() override { ++toggles; }
    bool mainKey(QKeyEvent* key) override {
        keys.push_back(key->key());
        return false;
    }
};

class DeckEnv : public TestPadEnv {
  public:
    frmRefineNew* window = nullptr;
    void setState(int s) override {
        TestPadEnv::setState(s);
        if (window) window->stateApplied(s);
    }
};

// Runs the event loop until `done` holds, at most about three seconds.
template <class F>
bool pumpUntil(F done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 3000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

inline QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

struct DeckRig {
    TempDir dir;
    Settings settings;
    ScriptedHost host;
    DeckEnv env;
    RecordingProgress progress;
    FilterPad pad;
    DeckOwner owner;
    frmRefineNew w;

    explicit DeckRig(bool show = true)
        : pad(host, settings, env, progress, dir / "default.fdk"), w(pad, settings, owner) {
        env.window = &w;
        owner.main.setGeometry(40, 40, 360, 420);
        owner.main.show();
        if (show) {
            w.showWindow();
            QApplication::processEvents();
        }
    }
    ~DeckRig() { env.window = nullptr; }

    GlistModel& model() { return pad.list(); }
    Glist* glist() { return w.list(); }
    FilterGen& filter(int i) {
        auto* f = dynamic_cast<FilterGen*>(model().EntryControl(i));
        if (!f) throw std::logic_error("entry " + std::to_string(i) + " holds no filter");
        return *f;
    }
    // The panel of entry i's editor; throws when it has none of that kind.
    template <class P>
    P& panel(int i) {
        FilterEditor* e = w.editor(i);
        P* p = e ? e->panelAs<P>() : nullptr;
        if (!p) throw std::logic_error("entry " + std::to_string(i) + " has no such panel");
        return *p;
    }

    // Picks an item of the Add menu by its text, as a click on it does.
    void add(const char* item) {
        for (QAction* a : w.addMenu()->actions()) {
            if (a->text() == QString::fromUtf8(item)) {
                a->trigger();
                QApplication::processEvents();
                return;
            }
        }
        ADD_FAILURE() << "no Add menu item " << item;
    }

    // Points in entry i's row: the check box, the expander, the caption.
    QPoint checkBox(int i) { return {7, model().top(i) + 10}; }
    QPoint expander(int i) { return {15 * model().level(i) + 24, model().top(i) + 10}; }
    QPoint caption(int i) { return {model().captionLeft(i) + 4, model().top(i) + 10}; }
    void click(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(glist(), Qt::LeftButton, mods, at);
    }
    // A drag from entry `from`'s caption to `to`, y pixels below its top.
    void drag(int from, int to, int y) {
        const QPoint start = caption(from);
        const QPoint end(start.x() + 10, model().top(to) + y);
        QTest::mousePress(glist(), Qt::LeftButton, Qt::NoModifier, start);
        QTest::mouseMove(glist(), end);
        QTest::mouseRelease(glist(), Qt::LeftButton, Qt::NoModifier, end);
    }
};

}  // namespace tv::test
