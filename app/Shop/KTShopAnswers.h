#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <optional>

// How the shop reads its servers' answers: each reader takes an answer as it came and
// gives the value a screen acts on, so no screen judges a status itself. Statuses are read
// by KTReply: the API server's {"status", "objlist", "mags"} with 200 for success, the
// order and account servers' {"Result", "msg"} with 0. An answer that is not a dictionary
// is Ignored: the screen only gives its button back.
namespace KTShopAnswer {

enum class Outcome {
    Ignored,
    Done,
    // The session is over: the notice, then a new log-in.
    Expired,
    // The notice alone.
    Refused,
};

// What every reading gives: the outcome, and the notice a failure shows.
struct Reading {
    Outcome outcome = Outcome::Ignored;
    QString notice;

    bool is(Outcome o) const { return outcome == o; }
};

}  // namespace KTShopAnswer

// The packages sold at a channel (API server). Expired when the answer carries the order
// server's "Result" -2, with its "mags"; any other failure shows the API server's text for
// its status ("" without one).
struct KTPackageListAnswer : KTShopAnswer::Reading {
    static KTPackageListAnswer read(const QJsonValue& reply);

    QString channelName;
    QString chanUserId;
    // Nothing when "datalist" is not a list.
    std::optional<QJsonArray> packages;
};

// One package's details (API server). Any dictionary fills the form; an order may follow
// only a success that names the package's id, name, price and time.
struct KTPackageDetailsAnswer {
    static KTPackageDetailsAnswer read(const QJsonValue& reply);

    bool isDictionary = false;
    bool usable = false;
    // The values as "%@" texts.
    QString fid, name, feeDesc, ftime, dprice;
    QJsonArray addresses;
    // "mags" as text, "" when it is missing.
    QString message;
};

// The temporary Internet pass that lets a phone short of time reach the payment service
// (API server): 200 and 429 (one is running) grant it, 422 ends the session; "mags" is
// the notice.
struct KTInternetPassAnswer : KTShopAnswer::Reading {
    static KTInternetPassAnswer read(const QJsonValue& reply);
    // Whether a pass is asked before paying: less than 300 s of Internet time left on a
    // paid channel (45 is the free one).
    static bool needed(qint64 expiresSeconds, int channelId);

};

// An order or account server's answer to an order call (place, list, cancel, state, the
// purchase addresses, the number check, a recharge): Done on 0, Expired on -2, Refused on
// anything else that is a dictionary.
struct KTOrderAnswer : KTShopAnswer::Reading {
    static KTOrderAnswer read(const QJsonValue& reply);

    // The order server's text for the code ("" without a code, null for one it lacks).
    QString codeText() const;
    // Placing an order: too many unpaid ones already.
    bool tooManyUnpaid() const { return code == -4005; }

    std::optional<qint64> code;
    // Whether "msg" was there; `notice` is "msg" as a notice box shows it ("(null)" when missing).
    bool hasMessage = false;
};

// The account's online expiry (account server), in the two readings the shop makes of it.
struct KTExpiryAnswer {
    static KTExpiryAnswer read(const QJsonValue& reply);

    // The package screen's reading: a dictionary whose "Result" reads 0 as a number from its
    // text (a missing one too).
    bool readable = false;
    // The order check's: a success with an expiry.
    bool confirmed = false;
    QJsonValue expires;
    // What a failed check shows: "msg", else "mags", else the text of the code.
    QString notice;
};

// The recharge amounts sold for a number (API server); a failure shows its "mags".
struct KTRechargeAmountsAnswer : KTShopAnswer::Reading {
    static KTRechargeAmountsAnswer read(const QJsonValue& reply);

    QJsonArray feeset;
    QString isp;
    // "" when it is missing.
    QString area;
};
