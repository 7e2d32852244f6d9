#pragma once

#include <QString>
#include <QtGlobal>

// What the servers' status codes say to the user, one table per server: a null QString
// for a code the table does not list. The screens reach them through KTViewController.
namespace KTStatusTexts {

// The account server's "Result" codes.
QString accountSystemHttpType(qint64 code);
// The API server's "status" codes.
QString appInterfaceHttpStatus(qint64 status);
// The order server's "Result" codes.
QString indentHttpType(qint64 code);

}  // namespace KTStatusTexts
