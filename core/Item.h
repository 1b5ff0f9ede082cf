// The item whose ratings are collected.
#pragma once

#include <QString>

enum class Market { Taobao, Tmall };

struct Item {
    Market market = Market::Taobao;
    QString itemId;
    QString sellerId;
    QString title;
};
