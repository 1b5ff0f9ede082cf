// The analysis window: an item's ratings by month and by variant, and what the 中评 and 差评
// ones complain about. It counts off its own thread and only draws what was counted.
#pragma once

#include "core/Rating.h"
#include "shell/AnalysisFigures.h"

#include <QFutureWatcher>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QChartView;
class QLabel;
class QListWidget;
class QPushButton;
class QSplitter;
class QTableWidget;

class AnalysisWindow : public QWidget {
    Q_OBJECT
public:
    // Where the ratings counted come from, as the window's heading says.
    enum class Source {
        List,                 // the list, anonymous buyers' ratings listed
        ListWithoutAnonymous, // the list, which leaves anonymous buyers' ratings out
        Library,              // the ratings library, every rating of the item
    };

    // Counts `ratings`, in the list's order, of the item titled `title`.
    AnalysisWindow(const QString& title, QList<Rating> ratings, QWidget* parent = nullptr,
                   Source source = Source::List);
    ~AnalysisWindow() override;

    // Shows a window over `ratings` that goes when closed, of the size and at the place it had
    // when closed last, fitted to the screen.
    static AnalysisWindow* open(QWidget* parent, const QString& title, QList<Rating> ratings,
                                Source source = Source::List);

    bool isCounted() const { return figures_.has_value(); }

Q_SIGNALS:
    // The figures are counted and shown.
    void counted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString headingText(Source source) const;
    void fitOnScreen();
    void showFigures();
    void shareChartHeights();
    void labelCharts();
    void fillTermTable();
    void showTermComments(int row);
    QStringList termHeader() const;
    QList<QStringList> termRows() const;
    void savePicture();

    QString title_;
    QList<Rating> ratings_;
    std::optional<analysis::Analysis> figures_;
    QFutureWatcher<analysis::Analysis> counting_;
    QLabel* heading_ = nullptr;
    QLabel* status_ = nullptr;
    QSplitter* chartSplitter_ = nullptr;
    QChartView* monthChart_ = nullptr;
    QLabel* undatedNote_ = nullptr;
    QChartView* variantChart_ = nullptr;
    QLabel* termsTitle_ = nullptr;
    QLabel* termNote_ = nullptr;
    QTableWidget* termTable_ = nullptr;
    QLabel* commentsTitle_ = nullptr;
    QListWidget* termComments_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};
