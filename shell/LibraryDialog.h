// The ratings library's items, to reopen one without fetching or to remove it.
#pragma once

#include "library/Library.h"

#include <QDialog>

class QTableWidget;

class LibraryDialog : public QDialog {
    Q_OBJECT
public:
    // Lists the items `library` holds; the library must outlive the dialog.
    explicit LibraryDialog(Library& library, QWidget* parent = nullptr);

Q_SIGNALS:
    // The user opened an item: its stored ratings.
    void itemOpened(const Library::StoredRatings& stored);
    // The user asked for the analysis of an item: its stored ratings.
    void analysisRequested(const Library::StoredRatings& stored);

private:
    void listItems();
    // The item of the selected row; none while no row is selected.
    std::optional<Library::StoredItem> selectedItem() const;
    // The selected item's stored ratings; none while no row is selected or the library lost it.
    std::optional<Library::StoredRatings> loadSelected() const;
    void openSelected();
    void analyseSelected();
    void removeSelected();

    Library& library_;
    QList<Library::StoredItem> items_;
    QTableWidget* table_ = nullptr;
};
