#pragma once

#include "kit/ui/AttributedText.h"
#include "kit/ui/Forward.h"

#include <QString>
#include <QUrl>

class QObject;
class QWidget;
// The customer-service block of the feedback and about pages: the hot-line row (a tap
// dials it), the official WeChat account and the service hours. Each screen places the
// rows; their texts, colours and dialling are the same everywhere.
namespace KTContactRows {

// "联系电话: " and the hot-line as written.
QString phoneText();
inline const QString kWeChatText = QStringLiteral("官方微信: Kestrum智能wifi");
inline const QString kServiceTimeText = QStringLiteral("服务时间: 9:00~21:00");

// The row's title: the label and its colon grey, the rest from the blank on in the accent.
kit::AttributedText title(const QString& text);
// The three rows, unplaced, in the given font; the screen makes the hot-line row dial.
kit::Button* phoneButton(const QFont& font);
kit::Button* weChatButton(const QFont& font);
kit::Button* serviceTimeButton(const QFont& font);

// The three rows one under the other, the hot-line row at `x`, `y` as wide as its text
// plus 20 points (font 16/17) and `height` high, added to `parent`; the others take its
// left edge and width.
struct Rows {
    kit::Button* phone = nullptr;
    kit::Button* weChat = nullptr;
    kit::Button* serviceTime = nullptr;
};
// The hot-line row's width: its text's width plus 20.
double rowWidth();
Rows placeRows(QWidget* parent, double x, double y, double height);

// "tel:" and the hot-line's digits ("tel://" would make the number a host).
QUrl dialURL();
// Hands the dial link to the system, tel: allowed for this one call only.
void callHotLine();

}  // namespace KTContactRows
