// The Dir page: the download folder and its favourites. The favourites list
// is filled without being emptied, so a folder added and not yet stored
// survives Reset.
#include "main/ui/prefdir.h"

#include <QGridLayout>
#include <QListWidget>
#include <QToolButton>

#include "core/host.h"
#include "core/strutil.h"
#include "widgets/qtstrings.h"

namespace tv {

namespace {

class PrefDir : public PrefPageWidget {
  public:
    PrefDir(Preferences& p, const PrefServices& s, QWidget* parent)
        : PrefPageWidget(PrefPage::Dir, p, s, parent) {
        auto* g = new QGridLayout(this);
        dir_ = box("cFavDir");
        g->addWidget(dir_, 0, 0);
        struct Cmd {
            const char* caption;
            const char* tip;
        } cmds[] = {{"...", "Browse for Folder"},
                    {"&Add", "Add (and create) Folder on top to your Favorites"},
                    {"&Delete", "Delete selected Folder below."}};
        for (int i = 0; i < 3; ++i) {
            auto* b = new QToolButton(this);
            b->setObjectName(QStringLiteral("cFavCmd(%1)").arg(i));
            b->setText(toQString(cmds[i].caption));
            b->setToolTip(toQString(cmds[i].tip));
            g->addWidget(b, 0, i + 1);
            connect(b, &QToolButton::clicked, this, [this, i] { command(i); });
        }
        list_ = new QListWidget(this);
        list_->setObjectName(QStringLiteral("cFavList"));
        list_->setFixedHeight(110);
        g->addWidget(list_, 1, 0, 1, 4);
        connect(list_, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { dir_->setText(item->text()); });
        finish();
    }

    void fill() override {
        PrefPageWidget::fill();
        favorites_.Fill(prefs_.settings().savedirs);
        showList();
    }
    void store() override {
        PrefPageWidget::store();
        prefs_.settings().savedirs = favorites_.Text();
    }

  private:
    void showList() {
        list_->clear();
        for (const std::string& e : favorites_.entries()) list_->addItem(toQString(e));
    }
    void command(int i) {
        Host& host = prefs_.host();
        if (i == 0) {
            // The desktop's folder chooser, as the main window's folder button
            // has: it takes an empty folder and makes a new one.
            if (std::optional<std::string> dir =
                    host.chooseFolder("Download Folder Favorites", toBytes(dir_->text()))) {
                std::string picked = *dir;
                AddTrailingSlash(picked);
                dir_->setText(toQString(picked));
            }
        } else if (i == 1) {
            if (favorites_.Add(toBytes(dir_->text()), host)) showList();
        } else {
            favorites_.Delete(list_->currentRow());
            showList();
        }
    }

    QLineEdit* dir_;
    QListWidget* list_;
    PrefFavorites favorites_;
};

}  // namespace

std::unique_ptr<PrefPageWidget> makePrefDir(Preferences& p, const PrefServices& s,
                                            QWidget* parent) {
    return std::make_unique<PrefDir>(p, s, parent);
}

}  // namespace tv
