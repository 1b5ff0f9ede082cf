// The ratings library's items, to reopen one without fetching or to remove it.
#pragma once

#include "library/Library.h"

#include <QDialog>

class QTableWidget;

class LibraryDialog : public QDialog {
    Q_OBJECT
public:
    // Lists `items`, those `library` holds; the library must outlive the dialog.
    LibraryDialog(Library& library, const QList<Library::StoredItem>& items,
                  QWidget* parent = nullptr);

Q_SIGNALS:
    // The user opened an item.
    void itemOpened(const Item& item);
    // The user asked for the analysis of an item.
    void analysisRequested(const Item& item);

private:
    void listItems(const QList<Library::StoredItem>& items);
    // The item of the selected row; none while no row is selected.
    std::optional<Library::StoredItem> selectedItem() const;
    void openSelected();
    void analyseSelected();
    void removeSelected();

    Library& library_;
    QList<Library::StoredItem> items_;
    QTableWidget* table_ = nullptr;
};
