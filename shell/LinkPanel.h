// The link box with its paste button, and the page box with its spinner and the collect
// button: what the user gives a collection run.
#pragma once

#include "collect/CollectionRun.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

class QLineEdit;
class QAction;
class QMenu;
class QPushButton;
class QScrollBar;
class QWidget;

class LinkPanel : public QObject {
    Q_OBJECT
public:
    // Builds the link frame in `window` and the page controls in `pageContainer`.
    LinkPanel(QWidget* window, QWidget* pageContainer);

    QString link() const;
    QString pageText() const;

    // The link box and the collect buttons, locked while a run or the update check goes on.
    void setInputEnabled(bool enabled);
    // Gives the link box the keyboard, so that a paste lands in it.
    void focusLink();
    // During a run over many pages its button stays usable, to stop it.
    void setCollectingAllPages(bool collecting);
    void setPageText(const QString& text);
    // Shows the page a run of item `itemId` reads or left off at: the page belongs to that item
    // until the user chooses another.
    void showRunPage(qint64 page, const QString& itemId);
    // The item the page in the box came from; empty when the user chose the page.
    QString pageItem() const { return pageItem_; }
    // Empties the link box and sets the page box back to 1.
    void clearInput();
    // Puts `link` in the link box and the page box back to 1.
    void showLink(const QString& link);
    // Whether the menu of the run over many pages offers "only new ratings".
    void setNewOnlyShown(bool shown);
    // Whether a run over many pages reads only the ratings the library lacks; kept in the
    // settings.
    bool isNewOnly() const;
    // Where runs read the ratings, as the link frame's menu chose it; kept in the settings.
    RatingSource ratingSource() const;
    // The ways of collecting that are on and change what a run reads, as the user names them.
    QStringList modes() const;
    // The entries of the link frame's menu, and those of the menu of the run over many pages.
    QList<QAction*> sessionActions() const;
    QList<QAction*> pacingActions() const;

Q_SIGNALS:
    void collectRequested();
    void collectAllRequested();
    void stopRequested();
    void sessionSettingsRequested();
    void modesChanged();

private:
    void pasteLink();
    void checkPageText();
    void pageScrolled(int value);
    void pageChosen();
    void allPagesClicked();
    void showPacingMenu(QPoint at);
    void editPacing();

    QWidget* window_ = nullptr;
    QLineEdit* linkBox_ = nullptr;
    QLineEdit* pageBox_ = nullptr;
    QScrollBar* pageSpinner_ = nullptr;
    QPushButton* collectButton_ = nullptr;
    QPushButton* collectAllButton_ = nullptr;
    QMenu* pacingMenu_ = nullptr;
    QAction* newOnly_ = nullptr;
    QAction* sessionEntry_ = nullptr;
    QAction* pacingEntry_ = nullptr;
    QMenu* sourceMenu_ = nullptr;
    QAction* apiSource_ = nullptr;
    bool collectingAllPages_ = false;
    QString pageItem_;
};
