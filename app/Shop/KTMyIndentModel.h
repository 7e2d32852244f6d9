#pragma once

#include <QString>

// One package order of my orders, as the screen shows it: the "%@" texts of one entry of
// the order server's list, the time placed and the duration already formatted.
struct KTMyIndentModel {
    QString orderID;
    QString orderName;
    QString orderAddtime;
    QString orderCash;
    QString orderStatus;
    QString orderBegin;
    QString orderExpires;
    QString orderChannel;
    QString orderChannelName;
    QString orderOnline;
    QString orderTarget;
    QString orderPaymode;
};
