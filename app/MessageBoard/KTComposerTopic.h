#pragma once

#include "kit/ui/Forward.h"
#include "kit/web/WebView.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class KTComposerHost;

// The composer's topic: the row under the text box (the recommended topic and "更多话题",
// or the chosen topic with its delete button), the chooser, and the topic's template form,
// which is asked for its data when the post goes out. Owned by the composer screen (its
// QObject parent), which puts the row's views into its text block and lays the block out
// when the host hears of a change.
class KTComposerTopic : public QObject, public kit::WebViewDelegate {
    Q_OBJECT
public:
    // How long "发送" waits for the form's data before the post goes out without it.
    static constexpr double kFormAnswerTimeout = 3;

    KTComposerTopic(KTComposerHost& host, QObject* parent);

    // --- entry: set before the screen shows ---
    // 0 the board, a user's empty posts page or the drafts box; 1 a topic's page.
    int releaseFrom() const { return m_releaseFrom; }
    void setReleaseFrom(int from) { m_releaseFrom = from; }
    QString topicId() const { return m_topicId; }
    void setTopicId(const QString& id) { m_topicId = id; }
    QString topicName() const { return m_topicName; }
    void setTopicName(const QString& name) { m_topicName = name; }
    QString showTemplateURL() const { return m_showTemplateURL; }
    void setShowTemplateURL(const QString& url) { m_showTemplateURL = url; }

    QJsonObject recommentedDic() const { return m_recommentedDic; }
    bool hasRecommentedDic() const { return m_hasRecommentedDic; }

    // --- the row and the form ---
    // Adds the row's views to the text block, in their order.
    void addViews(kit::View* block);
    kit::View* recommendedView();
    kit::Button* recommentedTitle();
    kit::Button* recommentedMore();
    kit::Label* joinTopic();
    kit::Button* deleteJoinTopic();
    kit::WebView* joinTopicWeb();
    // The form's height, 0 without a form.
    double formHeight() const;
    // The row and the form's height as the topic now is.
    void layout();

    // --- the topic ---
    // The entry as the screen was opened: the board's composer starts without a topic.
    void settingSelectedTopicInfo();
    void getRecommendedTopic();
    void settingWantSayBgWithDict(const QJsonObject& topic);
    void onClickMoreTopic();
    void onClickRecommentedTopic();
    void onClickDeleteTopic();
    // The chooser's answer: the topic's name, id and template address.
    void chooseTopic(const QString& name, const QString& id, const QString& address);

    // --- the form's answers ---
    // Whether the post waits for the form's data: a form is in use and its page loaded.
    bool asksForm() const;
    // "senddata();": `done` gets the page's answer, or "" when none comes in time. Once.
    void askFormData(std::function<void(const QString&)> done);
    bool isWaitingForForm() const { return m_waitingForm; }
    // "getkeyboard();": `editing` runs when the page says one of its fields is edited.
    void askFormKeyboard(std::function<void()> editing);

    // kit::WebViewDelegate: only whether the form page loaded is kept.
    void webViewDidStartLoad(kit::WebView*) override { m_formFailed = false; }
    void webViewDidFailLoad(kit::WebView*, const QString&) override { m_formFailed = true; }

private:
    void loadForm(const QString& address);
    void formAnswered(int request, const QString& answer);
    void changed();

    KTComposerHost& m_host;
    int m_releaseFrom = 0;
    QString m_topicId, m_topicName, m_showTemplateURL;
    QJsonObject m_recommentedDic;
    bool m_hasRecommentedDic = false;
    bool m_formFailed = false;
    bool m_waitingForm = false;
    int m_formRequest = 0;
    std::function<void(const QString&)> m_formDone;

    QPointer<kit::View> m_recommendedView;
    QPointer<kit::Button> m_recommentedTitle;
    QPointer<kit::Button> m_recommentedMore;
    QPointer<kit::Label> m_joinTopic;
    QPointer<kit::Button> m_deleteJoinTopic;
    QPointer<kit::WebView> m_joinTopicWeb;
};
