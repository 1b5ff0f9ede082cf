// A sample marketplace that the main window collects from: tests put a rating text on it and
// collect it through the window's own controls.
#pragma once

#include "collect/CollectionRun.h"
#include "net/Fetch.h"
#include "net/Hosts.h"
#include "tools/SampleMarket.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <memory>

class WindowMarket {
public:
    // Starts the market on 127.0.0.1 and a fetcher for windows whose hosts are `base` with the
    // item, rating and rating API hosts on the market.
    bool start(hosts::Hosts base = hosts::fromEnvironment()) {
        const quint16 port = market.start();
        if (port == 0)
            return false;
        host = QStringLiteral("127.0.0.1:%1").arg(port);
        base.taobao = host;
        base.rate = host;
        base.api = host;
        fetcher = std::make_unique<fetch::Fetcher>(base);
        return true;
    }

    // The link of a Taobao item whose rating pages all read `ratingText`.
    QString itemWith(const QString& ratingText, const QString& title = QStringLiteral("商品")) {
        SampleItem item;
        item.id = QStringLiteral("9%1").arg(++items_, 11, 10, QLatin1Char('0'));
        item.sellerId = QStringLiteral("1");
        item.title = title;
        item.ratingText = ratingText;
        market.addItem(item);
        return QStringLiteral("http://%1/item.htm?id=%2").arg(host, item.id);
    }

    // Clicks the collect button with `link` in the link box and waits until the run has
    // ended. False when it did not end in time.
    static bool collect(QWidget& window, const QString& link) {
        auto* linkBox = window.findChild<QLineEdit*>(QStringLiteral("Text1"));
        auto* button = window.findChild<QPushButton*>(QStringLiteral("Command1"));
        auto* run = window.findChild<CollectionRun*>(QStringLiteral("CollectionRun"));
        if (!linkBox || !button || !run)
            return false;
        linkBox->setEnabled(true);
        button->setEnabled(true);
        linkBox->setText(link);
        QTest::mouseClick(button, Qt::LeftButton);
        return QTest::qWaitFor([&] { return !run->isRunning() && button->isEnabled(); });
    }

    // Collects `ratingText` as the rating page of a fresh item titled `title`.
    bool collectText(QWidget& window, const QString& ratingText,
                     const QString& title = QStringLiteral("商品")) {
        return collect(window, itemWith(ratingText, title));
    }

    SampleMarket market;
    QString host;
    // Made by start(), gone before the market.
    std::unique_ptr<fetch::Fetcher> fetcher;

private:
    int items_ = 0;
};
