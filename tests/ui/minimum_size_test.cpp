// Every window at its minimum size: no button, tick or option is narrower or
// lower than its caption needs, so no caption is cut.
#include <QAbstractButton>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <functional>

#include "app/frmoptionsnew.h"
#include "download/overwrite.h"
#include "download/ui/frmoverwrite.h"
#include "download/ui/frmpreview.h"
#include "filter/ui/frmrefinenew.h"
#include "filter/ui/frmwhy.h"
#include "listio/ui/frmexporthtml.h"
#include "scanner/ui/frmscanner.h"
#include "scanner/ui/mainscanenv.h"
#include "support/window_support.h"
#include "tools/ui/frmfiler.h"
#include "tools/ui/frminfo.h"
#include "tools/urlinfo.h"
#include "widgets/icons.h"

namespace tv::uitest {
namespace {

struct NoPreferencesEnv : PreferencesEnv {
    void zmDir_Build() override {}
    void zmRlist_Build() override {}
    void TarvikNetReInit() override {}
    void Interface_Set() override {}
};

// What a button's caption needs. A push button's size hint is 80 wide at
// least in some styles, more than a short caption needs: its need is its
// text and icon with the style's margin and frame.
QSize captionNeed(const QAbstractButton& b) {
    const auto* push = qobject_cast<const QPushButton*>(&b);
    if (!push) return b.sizeHint();
    QString text = b.text();
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    const QStyle* st = b.style();
    int w = b.fontMetrics().horizontalAdvance(text) +
            st->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &b) +
            2 * st->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &b);
    if (!b.icon().isNull()) w += b.iconSize().width() + 4;
    return {w, b.sizeHint().height()};
}

class MinimumSizeTest : public WindowTest {
  protected:
    // The window shrunk as far as it goes; what is cut there.
    std::vector<std::string> cutAtMinimum(QWidget& window) {
        window.show();
        QApplication::processEvents();
        window.resize(1, 1);
        QApplication::processEvents();
        std::vector<std::string> cut;
        for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
            if (!b->isVisibleTo(&window) || b->window() != &window) continue;
            const QSize hint = captionNeed(*b);
            if (b->width() < hint.width() || b->height() < hint.height()) {
                cut.push_back((b->objectName() + QLatin1Char(' ') + b->text()).toStdString() + " " +
                              std::to_string(b->width()) + "x" + std::to_string(b->height()) +
                              " < " + std::to_string(hint.width()) + "x" +
                              std::to_string(hint.height()));
            }
        }
        return cut;
    }
};

TEST_F(MinimumSizeTest, NoButtonCaptionIsCut) {
    NoPreferencesEnv prefsEnv;
    Preferences prefs{store, host, prefsEnv};
    PrefServices services;
    MainScanEnv scanEnv(*c);
    UrlInfo info(host, store.values, c->links());
    OverwriteDialog question;
    question.txtName = dir.path() + "/manual.pdf";
    c->links().assign({"http://h.dom/files/a.zip"});
    struct Case {
        const char* window;
        std::function<std::unique_ptr<QWidget>()> make;
    };
    const Case cases[] = {
        {"main window", nullptr},
        {"preferences",
         [&] { return std::make_unique<frmOptionsNew>(prefs, services, 6, w.get()); }},
        {"filter pad",
         [&] {
             auto pad = std::make_unique<frmRefineNew>(c->filterPadDocument(), store.values, *w);
             pad->showWindow();
             return pad;
         }},
        {"scanner",
         [&] {
             return std::make_unique<frmScanner>(
                 host, store.values, scanEnv,
                 ScannerPictures{tvIcon(TvIcon::Play), tvIcon(TvIcon::Pause),
                                 tvIcon(TvIcon::Stop)});
         }},
        {"why", [&] { return std::make_unique<frmWhy>(c->filterPadDocument(), w.get()); }},
        {"preview", [&] { return std::make_unique<frmPreview>(w.get()); }},
        {"info", [&] { return std::make_unique<frmInfo>(info, w.get()); }},
        {"filename generator",
         [&] { return std::make_unique<frmFiler>(c->filenameGenerator(), w.get()); }},
        {"HTML export", [&] { return std::make_unique<frmExportHtml>(w.get()); }},
        {"file exists",
         [&] {
             return std::make_unique<frmOverwrite>(question, frmOverwrite::NamingButton{},
                                                   frmOverwrite::NamingButton{}, w.get());
         }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QWidget> made = c.make ? c.make() : nullptr;
        QWidget& window = made ? *made : *w;
        EXPECT_EQ(cutAtMinimum(window), std::vector<std::string>{}) << c.window;
    }
}

}  // namespace
}  // namespace tv::uitest
