#pragma once

#include "Common/KTViewController.h"
#include "kit/core/Clock.h"
#include "kit/core/Strings.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TextField.h"

#include <QJsonValue>
#include <QPointer>
#include <QString>
#include <functional>

// What every editor of one profile field shares: the back item, the "保存" item, the one-key
// profile edit with its loading view, the answer handling and the success steps (the cached
// own profile patched under the session's username, the session field where there is one,
// the completion with the saved value, the pop). Each editor adds its input, its checks and
// its key. Notice boxes show in the editor's content area.
class KTFieldEditor : public KTViewController {
    Q_OBJECT
public:
    using Completion = std::function<void(const QString& value)>;

    // Writes one key into the cached own profile (a new dictionary when nothing is cached).
    static void patchCachedProfile(const QString& key, const QJsonValue& value);

    explicit KTFieldEditor(QObject* parent = nullptr);

    kit::BarButtonItem* saveItem() const { return m_saveItem; }
    // The area notice boxes and the network toast show in.
    kit::View* contentArea() const { return m_contentArea; }

    virtual void onClickLeftButtonItem();
    // The save item's action: the editor's checks, then postData().
    virtual void save() = 0;
    // Sends {key: value}; the answer runs the shared handling.
    void postData(const QString& value);
    void onClickLogout();

protected:
    // The key this editor sends and patches ("nickname", "sex", ...).
    virtual QString fieldKey() const = 0;
    // The session field a success sets, where the field has one.
    virtual std::function<void(const QString&)> sessionSetter() const { return {}; }
    virtual Completion completion() const = 0;

    // The left item "LeftNavigationBar" and the right item "保存".
    void setNavigationBar();
    void setContentArea(kit::View* view) { m_contentArea = view; }
    void showNotice(const QString& text);
    // Takes the keyboard away when the content area is tapped outside the input.
    void endEditingOnTap(QWidget* area);
    // The text editors' content area: a scroll view under the bar, W × (H − 64).
    static kit::ScrollView* makeScrollArea();
    // The nickname and QQ input: white, W × 45·s, a clear button while editing, an empty
    // left margin of 10.
    static kit::TextField* makeSingleLineField();

    // The live cut to `limit` UTF-16 units (a surrogate pair is never split: the cut keeps
    // one unit less). With `afterComposition` and the simplified-Chinese keyboard, the
    // text is cut only once no syllable is being composed; the input learns about a
    // composition only after it has announced the change, so that is looked at on the
    // next turn.
    template <class Input>
    void cutToLimit(Input* input, qsizetype limit, bool afterComposition)
    {
        const bool chinese = afterComposition && kit::primaryInputLanguage() == u"zh-Hans";
        auto cut = [input, limit, chinese] {
            if (chinese && input->hasMarkedText())
                return;
            if (input->text().size() > limit)
                input->setText(kit::Strings::cut(input->text(), limit));
        };
        if (chinese)
            kit::onNextTurn(input, cut);
        else
            cut();
    }

private:
    void answered(const QJsonValue& reply, const QString& value);

    QPointer<kit::BarButtonItem> m_saveItem;
    QPointer<kit::View> m_contentArea;
};
