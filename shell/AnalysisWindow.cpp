/*
 * Shows the figures of a list of ratings in a window of its own. analysis::analyse runs on a
 * worker thread. When it finishes, showFigures builds the month and variant charts, sizes and
 * labels them, fills the term table and enables saving, and then counted is emitted. Until then
 * figures_ is empty, and labelCharts and the tooltip filter do nothing. Resizing either chart
 * view, or changing the variant chart's plot area, relabels both charts for the new widths.
 * Selecting a term row lists the ratings that use it as rich text with the term marked, painted by
 * MarkedTextDelegate. savePicture composes the charts and the table into a PNG.
 */
#include "shell/AnalysisWindow.h"

#include "collect/Messages.h"
#include "results/CommentText.h"
#include "results/ResultTexts.h"
#include "results/TableExport.h"
#include "shell/AnalysisCharts.h"
#include "shell/AnalysisPicture.h"
#include "shell/MessageBox.h"
#include "shell/SaveDialog.h"
#include "shell/ScreenFit.h"

#include <QAbstractTextDocumentLayout>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

// Columns of the term table: the term first, the ratio of its shares last.
constexpr int kTermColumn = 0;
// The ratio column only exists with the four graded headers.
constexpr int kRatioColumn = 3;

// The size the window asks for where the screen has room, and where it was closed last.
constexpr QSize kWantedSize(1240, 860);
const QString kGeometryKey = QStringLiteral("analysisWindow/geometry");

// A listed comment as rich text, the term clicked marked in it.
constexpr int kMarkedRole = Qt::UserRole;

// Each view starts with an empty chart, so replaceChart always has a previous chart to delete.
QChartView* chartView(const char* name, QWidget* parent) {
    auto* view = new QChartView(new QChart, parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(300, 200);
    return view;
}

// Shows `chart` in `view` in place of the chart it showed.
void replaceChart(QChartView* view, QChart* chart) {
    QChart* before = view->chart();
    view->setChart(chart);
    // setChart hands the previous chart back to the caller, so it is deleted after the swap.
    // Deleting it before the swap would leave the view pointing at a freed chart.
    delete before;
}

QLabel* label(const char* name, QWidget* parent) {
    auto* shown = new QLabel(parent);
    shown->setObjectName(QString::fromLatin1(name));
    return shown;
}

QSplitter* splitter(const char* name, Qt::Orientation orientation, QWidget* parent) {
    auto* split = new QSplitter(orientation, parent);
    split->setObjectName(QString::fromLatin1(name));
    split->setChildrenCollapsible(false);
    return split;
}

// A widget of `widgets` one under the other, the `stretched` one taking the room left.
QWidget* column(std::initializer_list<QWidget*> widgets, QWidget* stretched) {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets)
        layout->addWidget(widget, widget == stretched ? 1 : 0);
    return holder;
}

// Draws each comment from its rich text, wrapped to the list's width.
class MarkedTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the item's background, selection and focus with its text cleared. Then it lays out the
    // stored rich text at the width of the text rectangle and draws it moved to that rectangle and
    // clipped to it. Selected items draw their text in the highlighted-text colour.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        item.text.clear();
        const QWidget* widget = item.widget;
        const QStyle* style = widget->style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
        QTextDocument document;
        layOut(document, item, index, text.width());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = item.palette;
        if (item.state & QStyle::State_Selected)
            context.palette.setColor(QPalette::Text, item.palette.color(QPalette::HighlightedText));
        painter->save();
        painter->translate(text.topLeft());
        painter->setClipRect(text.translated(-text.topLeft()));
        document.documentLayout()->draw(painter, context);
        painter->restore();
    }

    // The height comes from the same layOut at the same text width as paint uses. A different
    // width would clip wrapped lines or leave gaps.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        // As wide as the list, the text within the margins paint() leaves.
        const auto* view = qobject_cast<const QAbstractItemView*>(item.widget);
        item.rect.setWidth(view->viewport()->width());
        const QRect text = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &item, view);
        QTextDocument document;
        layOut(document, item, index, text.width());
        // Rounds up, so a fractional document height never cuts the last line.
        return {item.rect.width(), int(std::ceil(document.size().height()))};
    }

private:
    // Painting and measuring both go through here, so both use the same font, margin of 2 and
    // wrapping width.
    static void layOut(QTextDocument& document, const QStyleOptionViewItem& item,
                       const QModelIndex& index, int width) {
        document.setDefaultFont(item.font);
        document.setDocumentMargin(2);
        document.setHtml(index.data(kMarkedRole).toString());
        document.setTextWidth(width);
    }
};

} // namespace

AnalysisWindow::AnalysisWindow(const QString& title, QList<Rating> ratings, QWidget* parent,
                               Source source)
    : QWidget(parent, Qt::Window), title_(title), ratings_(std::move(ratings)) {
    setObjectName(QStringLiteral("AnalysisWindow"));
    setWindowTitle(title_.isEmpty() ? QStringLiteral("评价分析")
                                    : QStringLiteral("评价分析 - ") + title_);
    resize(kWantedSize);

    heading_ = label("analysisHeading", this);
    heading_->setText(headingText(source));
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);

    monthChart_ = chartView("monthChart", this);
    undatedNote_ = label("undatedNote", this);
    undatedNote_->setAlignment(Qt::AlignCenter);
    undatedNote_->hide();
    variantChart_ = chartView("variantChart", this);
    monthChart_->installEventFilter(this);
    variantChart_->installEventFilter(this);
    // Tooltip events reach the viewport, not the view, so the filter watches both: resizes on the
    // views, tooltips on the viewport.
    variantChart_->viewport()->installEventFilter(this);

    termsTitle_ = label("termsTitle", this);
    termNote_ = label("termNote", this);
    termNote_->setText(QStringLiteral("该商品的评价不区分好中差评"));
    termNote_->hide();
    termTable_ = new QTableWidget(this);
    termTable_->setObjectName(QStringLiteral("termTable"));
    termTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    termTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    termTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    termTable_->verticalHeader()->hide();
    termTable_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    termTable_->setMinimumSize(240, 120);
    commentsTitle_ = label("termCommentsTitle", this);
    commentsTitle_->setText(QStringLiteral("点击词语,查看含有它的评价"));
    termComments_ = new QListWidget(this);
    termComments_->setObjectName(QStringLiteral("termComments"));
    termComments_->setWordWrap(true);
    termComments_->setAlternatingRowColors(true);
    termComments_->setResizeMode(QListView::Adjust);
    // The delegate is parented to the list, which owns it from here on.
    termComments_->setItemDelegate(new MarkedTextDelegate(termComments_));
    termComments_->setMinimumSize(240, 100);

    status_ = label("analysisStatus", this);
    status_->setText(QStringLiteral("正在分析%1条评价…").arg(ratings_.size()));
    saveButton_ = new QPushButton(QStringLiteral("保存图片…"), this);
    saveButton_->setObjectName(QStringLiteral("savePicture"));
    saveButton_->setEnabled(false);

    // The charts on the left, the terms and a term's comments on the right; each divider drags,
    // so that a small screen shows what its user looks at.
    chartSplitter_ = splitter("chartSplitter", Qt::Vertical, this);
    chartSplitter_->addWidget(column({monthChart_, undatedNote_}, monthChart_));
    chartSplitter_->addWidget(variantChart_);
    auto* terms = splitter("termSplitter", Qt::Vertical, this);
    terms->addWidget(column({termsTitle_, termNote_, termTable_}, termTable_));
    terms->addWidget(column({commentsTitle_, termComments_}, termComments_));
    auto* parts = splitter("analysisSplitter", Qt::Horizontal, this);
    parts->addWidget(chartSplitter_);
    parts->addWidget(terms);
    // Shares of the room, scaled to it: the charts three fifths, each chart and each term part
    // half of its side.
    parts->setSizes({3000, 2000});
    chartSplitter_->setSizes({1000, 1000});
    terms->setSizes({1000, 1000});
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(status_, 1);
    buttons->addWidget(saveButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addWidget(parts, 1);
    layout->addLayout(buttons);

    // A change of current row, also to -1 when it is cleared, relists the comments.
    connect(termTable_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { showTermComments(current.row()); });
    connect(saveButton_, &QPushButton::clicked, this, &AnalysisWindow::savePicture);
    // The result is read only once the future has finished, so result() does not wait. figures_ is
    // set before showFigures, which reads it.
    connect(&counting_, &QFutureWatcher<analysis::Analysis>::finished, this, [this] {
        figures_ = counting_.result();
        showFigures();
        Q_EMIT counted();
    });
    // A long list takes a while to count: the window stays responsive meanwhile.
    counting_.setFuture(QtConcurrent::run(analysis::analyse, ratings_));
}

AnalysisWindow::~AnalysisWindow() = default;

AnalysisWindow* AnalysisWindow::open(QWidget* parent, const QString& title, QList<Rating> ratings,
                                     Source source) {
    auto* window = new AnalysisWindow(title, std::move(ratings), parent, source);
    // The window deletes itself when closed, so the returned pointer is only good until then.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The window is fitted before it is shown, so it first appears at its final size and place.
    window->fitOnScreen();
    window->show();
    return window;
}

// Counts ratings_, which the constructor's initialiser has filled before the heading is set.
QString AnalysisWindow::headingText(Source source) const {
    switch (source) {
    case Source::List:
        return QStringLiteral("列表中的%1条评价").arg(ratings_.size());
    case Source::ListWithoutAnonymous:
        return QStringLiteral("列表中的%1条评价,不含匿名用户").arg(ratings_.size());
    case Source::Library:
        return QStringLiteral("评价库中的%1条评价").arg(ratings_.size());
    }
    // Only reached for a value outside the listed sources.
    return {};
}

// The first time, with no saved geometry, the window takes kWantedSize, fitted to the available
// area and centred. Later it takes the saved size at the saved place, fitted to the screen under
// the saved centre. With no usable area it is only resized.
void AnalysisWindow::fitOnScreen() {
    const QRect remembered = QSettings().value(kGeometryKey).toRect();
    // Where it was, on the screen it was on; a screen gone since gives way to the window's own.
    QRect available = screenfit::availableArea(this);
    if (remembered.isValid()) {
        if (const QScreen* screen = QGuiApplication::screenAt(remembered.center()))
            available = screen->availableGeometry();
    }
    const QSize wanted = remembered.isValid() ? remembered.size() : kWantedSize;
    if (available.isEmpty()) {
        resize(wanted);
        return;
    }
    const QMargins frame = screenfit::frameMargins(this);
    const QSize size = screenfit::fittedSize(wanted, frame, available);
    setGeometry(remembered.isValid()
                    ? screenfit::fittedPlace(QRect(remembered.topLeft(), size), frame, available)
                    : screenfit::centredPlace(size, frame, available));
}

void AnalysisWindow::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AnalysisWindow::closeEvent(QCloseEvent* event) {
    // normalGeometry rather than geometry, so a maximised window remembers its unmaximised size
    // and place.
    QSettings().setValue(kGeometryKey, normalGeometry());
    QWidget::closeEvent(event);
}

bool AnalysisWindow::eventFilter(QObject* watched, QEvent* event) {
    // A resize of either view relabels both charts, and the event still reaches the view.
    if (event->type() == QEvent::Resize && (watched == monthChart_ || watched == variantChart_)) {
        labelCharts();
    } else if (event->type() == QEvent::ToolTip && watched == variantChart_->viewport() &&
               figures_) {
        // The whole text of a variant whose label was elided.
        const auto* help = static_cast<QHelpEvent*>(event);
        QChart* chart = variantChart_->chart();
        // Maps from the viewport to the scene and then to the chart, whose coordinates variantAt
        // expects.
        const QPointF position = chart->mapFromScene(variantChart_->mapToScene(help->pos()));
        const qsizetype variant = analysischarts::variantAt(chart, *figures_, position);
        if (variant < 0)
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(),
                               analysisview::variantLabel(figures_->variants[variant]),
                               variantChart_);
        // The tooltip event is swallowed, also when hiding, so the view shows no tooltip of its
        // own.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AnalysisWindow::showFigures() {
    const analysis::Analysis& a = *figures_;
    // Both charts are built anew from the figures, and replaceChart deletes the empty ones made at
    // construction.
    replaceChart(monthChart_, analysischarts::monthChart(*figures_));
    replaceChart(variantChart_, analysischarts::variantChart(*figures_));
    shareChartHeights();
    // The variants' font follows the height of their bars, known once the chart is laid out.
    connect(variantChart_->chart(), &QChart::plotAreaChanged, this, &AnalysisWindow::labelCharts);
    labelCharts();
    undatedNote_->setText(QStringLiteral("%1条评价没有日期").arg(a.undated));
    // The note only shows when some ratings are undated.
    undatedNote_->setVisible(a.undated > 0);
    termsTitle_->setText(a.graded ? QStringLiteral("中差评中多见的词")
                                  : QStringLiteral("评价中多见的词"));
    termNote_->setVisible(!a.graded);
    fillTermTable();
    status_->setText(QStringLiteral("共%1条评价").arg(ratings_.size()));
    saveButton_->setEnabled(true);
}

void AnalysisWindow::shareChartHeights() {
    const QList<int> sizes = chartSplitter_->sizes();
    const int both = sizes.value(0) + sizes.value(1);
    // The variants as tall as their labels need and at least half the height; the months keep
    // what their bars and slanted labels need to be read.
    constexpr int kMonthsLeast = 240;
    // Example: for a total of 700, a variant chart needing 334 is raised to 350, half, and one
    // needing 600 is capped at 700 - 240 = 460. Below a total of 480 both bounds are half, so the
    // variants get exactly half.
    const int variants = std::clamp(analysischarts::variantChartHeight(*figures_), both / 2,
                                    std::max(both / 2, both - kMonthsLeast));
    chartSplitter_->setSizes({both - variants, variants});
}

void AnalysisWindow::labelCharts() {
    if (!figures_)
        return;
    // A month label is slanted under its bar; a variant's takes at most half of its chart.
    analysischarts::labelMonths(monthChart_->chart(), *figures_, monthChart_->width() * 3 / 4);
    analysischarts::labelVariants(variantChart_->chart(), *figures_, variantChart_->width() / 2);
}

// Two columns for ungraded figures and four for graded ones, matching the cells termRows gives
// each row.
QStringList AnalysisWindow::termHeader() const {
    if (!figures_->graded)
        return {QStringLiteral("词语"), QStringLiteral("评价数")};
    return {QStringLiteral("词语"), QStringLiteral("中差评"), QStringLiteral("好评"),
            QStringLiteral("倍数")};
}

QList<QStringList> AnalysisWindow::termRows() const {
    QList<QStringList> rows;
    const bool graded = figures_->graded;
    for (const analysis::TermCounts& term : figures_->terms) {
        // The second cell is neutralBad in both layouts, under the second header.
        QStringList cells{term.term, QString::number(term.neutralBad)};
        if (graded)
            cells << QString::number(term.good) << analysisview::shareRatioText(term);
        rows << cells;
    }
    return rows;
}

void AnalysisWindow::fillTermTable() {
    const QStringList header = termHeader();
    const QList<QStringList> rows = termRows();
    termTable_->setColumnCount(int(header.size()));
    termTable_->setHorizontalHeaderLabels(header);
    termTable_->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < rows[row].size(); ++column) {
            auto* cell = new QTableWidgetItem(rows[row][column]);
            if (column != kTermColumn)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            termTable_->setItem(row, column, cell);
        }
    }
    // Only the four-column header has an item at kRatioColumn, hence the graded check.
    if (figures_->graded)
        termTable_->horizontalHeaderItem(kRatioColumn)
            ->setToolTip(QStringLiteral("该词在中差评中的占比是在好评中的几倍"));
    // The figures as wide as they need, the terms the rest: a narrow window cuts no figure.
    termTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    termTable_->horizontalHeader()->setSectionResizeMode(kTermColumn, QHeaderView::Stretch);
}

void AnalysisWindow::showTermComments(int row) {
    // The list is cleared first, so an out-of-range row, such as -1 after the selection is
    // cleared, leaves it empty.
    termComments_->clear();
    const QList<analysis::TermCounts>& terms = figures_->terms;
    if (row < 0 || row >= terms.size())
        return;
    const analysis::TermCounts& term = terms[row];
    commentsTitle_->setText((figures_->graded ? QStringLiteral("含“%1”的中差评(%2条)")
                                              : QStringLiteral("含“%1”的评价(%2条)"))
                                .arg(term.term)
                                .arg(term.ratings.size()));
    // term.ratings holds places in ratings_, the same list analyse counted.
    for (const qsizetype at : term.ratings) {
        const Rating& rating = ratings_[at];
        QString text = comments::listText(rating.comment);
        // Only graded ratings get their grade word before the comment.
        if (rating.grade != Grade::None)
            text = gradeWord(rating.grade) + QStringLiteral(":") + text;
        if (!rating.followUp.isEmpty())
            text += u'\n' + comments::listText(rating.followUp);
        auto* item = new QListWidgetItem(text, termComments_);
        // The item keeps its plain text. The delegate draws the marked copy, in which matches
        // within the grade word and the follow-up are marked too.
        item->setData(kMarkedRole, analysisview::highlighted(text, term.term));
    }
}

// Suggests a file named after the title in the documents folder. An empty path, from a cancelled
// dialog, saves nothing.
void AnalysisWindow::savePicture() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = SaveDialog::askPath(
        this, QStringLiteral("保存图片"),
        QDir(documents).filePath(tableexport::suggestedFileName(title_, QStringLiteral("png"))),
        QStringLiteral("PNG (*.png)"));
    if (path.isEmpty())
        return;
    const analysis::Analysis& a = *figures_;
    // Fields in the order Parts declares them. The grabs capture the charts as currently shown,
    // and the notes are only included where the window shows them. compose cuts termRows to its
    // first kTableRows rows.
    const analysispicture::Parts parts{
        windowTitle(),
        analysisview::pictureFacts(heading_->text(), a, QDate::currentDate()),
        monthChart_->grab(),
        a.undated > 0 ? undatedNote_->text() : QString(),
        variantChart_->grab(),
        a.graded ? QString() : termNote_->text(),
        termHeader(),
        termRows(),
    };
    // A failed encoding or write names the native path in a warning and skips the success message.
    if (!analysispicture::writePng(path, analysispicture::compose(parts))) {
        MessageBox::show(this, texts::MessageTitle,
                         texts::ExportFailed + QDir::toNativeSeparators(path),
                         MessageBox::Icon::Warning);
        return;
    }
    MessageBox::show(this, texts::MessageTitle, QStringLiteral("成功保存图片!"),
                     MessageBox::Icon::Information);
}
