// The log window and its docking.
#include "tools/ui/frmlog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include "widgets/qtstrings.h"

namespace tv {

// The log's text with a column of the lines' times at its left, painted
// beside the text rather than in it, so what is copied or listed from the
// text is the lines alone.
class LogTextEdit : public QPlainTextEdit {
  public:
    explicit LogTextEdit(QWidget* parent) : QPlainTextEdit(parent), column_(new Column(this)) {
        column_->setObjectName(QStringLiteral("txtLogTimes"));
        connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& r, int dy) {
            if (dy != 0)
                column_->scroll(0, dy);
            else
                column_->update(0, r.y(), column_->width(), r.height());
        });
        setViewportMargins(columnWidth(), 0, 0, 0);
    }
    void setTimes(QStringList times) {
        times_ = std::move(times);
        column_->update();
    }
    const QStringList& times() const { return times_; }
    QWidget* column() const { return column_; }

  protected:
    void resizeEvent(QResizeEvent* e) override {
        QPlainTextEdit::resizeEvent(e);
        const QRect cr = contentsRect();
        column_->setGeometry(cr.left(), cr.top(), columnWidth(), viewport()->height());
    }
    void changeEvent(QEvent* e) override {
        QPlainTextEdit::changeEvent(e);
        if (e->type() == QEvent::FontChange) setViewportMargins(columnWidth(), 0, 0, 0);
    }

  private:
    class Column : public QWidget {
      public:
        explicit Column(LogTextEdit* owner) : QWidget(owner), owner_(owner) {}

      protected:
        void paintEvent(QPaintEvent* e) override { owner_->paintColumn(e->rect()); }

      private:
        LogTextEdit* owner_;
    };

    int columnWidth() const {
        return fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 10;
    }
    void paintColumn(const QRect& area) {
        QPainter p(column_);
        p.fillRect(area, palette().alternateBase());
        p.setPen(palette().color(QPalette::PlaceholderText));
        QTextBlock block = firstVisibleBlock();
        int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
        while (block.isValid() && top <= area.bottom()) {
            const int height = qRound(blockBoundingRect(block).height());
            const int n = block.blockNumber();
            if (block.isVisible() && top + height >= area.top() && n < times_.size())
                p.drawText(0, top, column_->width() - 5, height, Qt::AlignRight | Qt::AlignTop,
                           times_[n]);
            block = block.next();
            top += height;
        }
    }

    Column* column_;
    QStringList times_;
};

frmLog::frmLog(LogModel& model, QWidget* pane, const std::function<void()>& listUrls,
               QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint),
      model_(model),
      pane_(pane) {
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(QStringLiteral("Log"));
    resize(520, 260);
    auto* own = new QVBoxLayout(this);
    own->setContentsMargins(0, 0, 0, 0);

    container_ = new QWidget(this);
    container_->setObjectName(QStringLiteral("zContainer"));
    auto* v = new QVBoxLayout(container_);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    const char* captions[] = {"&Clear", "&Hide", "List &Urls", "Clr && Hi&de"};
    for (int i = 0; i < 4; ++i) {
        cmdTop_[i] = new QPushButton(toQString(captions[i]), container_);
        cmdTop_[i]->setObjectName(QStringLiteral("cmdTop(%1)").arg(i));
        cmdTop_[i]->setFocusPolicy(Qt::TabFocus);
        row->addWidget(cmdTop_[i]);
    }
    cmdTop_[2]->setToolTip(QStringLiteral("Replace list of links with all urls in the log."));
    cmdDocked_ = new QPushButton(QStringLiteral("&Dock"), container_);
    cmdDocked_->setObjectName(QStringLiteral("cmdDocked"));
    cmdDocked_->setCheckable(true);
    cmdDocked_->setFocusPolicy(Qt::TabFocus);
    row->addWidget(cmdDocked_);
    row->addStretch(1);
    v->addLayout(row);
    txtLog_ = new LogTextEdit(container_);
    txtLog_->setObjectName(QStringLiteral("txtLog"));
    txtLog_->setReadOnly(true);
    txtLog_->setLineWrapMode(QPlainTextEdit::NoWrap);
    v->addWidget(txtLog_, 1);
    own->addWidget(container_);

    connect(cmdTop_[0], &QPushButton::clicked, this, [this] { model_.Clear(); });
    connect(cmdTop_[1], &QPushButton::clicked, this, [this] { model_.ToggleLog(); });
    connect(cmdTop_[2], &QPushButton::clicked, this, [listUrls] {
        if (listUrls) listUrls();
    });
    connect(cmdTop_[3], &QPushButton::clicked, this, [this] {
        model_.Clear();
        model_.ToggleLog();
    });
    connect(cmdDocked_, &QPushButton::clicked, this,
            [this](bool checked) { model_.setDocked(checked); });

    model_.onTextChanged = [this] { textChanged(); };
    model_.onLayoutChanged = [this] { apply(); };
    textChanged();
    apply();
}

QPlainTextEdit* frmLog::txtLog() const {
    return txtLog_;
}

QStringList frmLog::lineTimes() const {
    return txtLog_->times();
}

QWidget* frmLog::txtLogTimes() const {
    return txtLog_->column();
}

frmLog::~frmLog() {
    model_.onTextChanged = nullptr;
    model_.onLayoutChanged = nullptr;
}

void frmLog::textChanged() {
    const std::string& t = model_.text();
    QString text = toQString(t);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    txtLog_->setPlainText(text);
    QStringList times;
    for (const std::string& t : model_.times()) times.push_back(toQString(t));
    txtLog_->setTimes(std::move(times));
    txtLog_->verticalScrollBar()->setValue(0);
}

void frmLog::apply() {
    cmdDocked_->setChecked(model_.Docked());
    if (model_.Docked() && pane_) {
        hide();
        if (container_->parentWidget() != pane_ && pane_->layout()) {
            pane_->layout()->addWidget(container_);
            container_->show();
        }
        pane_->setVisible(model_.paneVisible());
    } else {
        if (pane_) pane_->hide();
        if (container_->parentWidget() != this && layout()) {
            layout()->addWidget(container_);
            container_->show();
        }
        setVisible(model_.loaded() && model_.windowVisible());
    }
    if (onLayout) onLayout();
}

void frmLog::closeEvent(QCloseEvent* event) {
    // The close box only hides the log; it is unloaded with the main window.
    event->ignore();
    if (model_.windowVisible()) model_.ToggleLog();
}

}  // namespace tv
