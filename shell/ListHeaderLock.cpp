#include "shell/ListHeaderLock.h"

#include <QHeaderView>
#include <QTableView>

void lockListHeader(QTableView* list) {
    QHeaderView* header = list->horizontalHeader();
    // A fixed section offers no divider to drag and ignores a double-click on one.
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
}
