#pragma once

#include <QObject>
#include <QString>

// Process-wide page-view state: which page was last reported and how long the user
// has stayed on it. A screen reports itself by calling pageDidAppear /
// pageDidDisappear with its class name, and the application's background and
// foreground events through the two application methods; the rules of what is sent
// and with which dwell time live here.
class KTVlogSingleton : public QObject {
    Q_OBJECT
public:
    static KTVlogSingleton& shareKTVlogSingleton();

#define KT_VLOG_PROPERTY(name, setter) \
    QString name() const               \
    {                                  \
        return m_##name;               \
    }                                  \
    void setter(const QString& value)  \
    {                                  \
        m_##name = value;              \
    }
    KT_VLOG_PROPERTY(pv_refer_tag, setPv_refer_tag)
    KT_VLOG_PROPERTY(pv_page_tag, setPv_page_tag)
    KT_VLOG_PROPERTY(pv_jump_num, setPv_jump_num)
    KT_VLOG_PROPERTY(pv_order_number, setPv_order_number)
    KT_VLOG_PROPERTY(pv_page_idx, setPv_page_idx)
    KT_VLOG_PROPERTY(pv_keyword, setPv_keyword)
    KT_VLOG_PROPERTY(pv_order_number_temp, setPv_order_number_temp)
    KT_VLOG_PROPERTY(ww_refer_tag, setWw_refer_tag)
    KT_VLOG_PROPERTY(ww_page_tag, setWw_page_tag)
    KT_VLOG_PROPERTY(ww_jump_num, setWw_jump_num)
    KT_VLOG_PROPERTY(ww_order_number, setWw_order_number)
    KT_VLOG_PROPERTY(ww_page_idx, setWw_page_idx)
    KT_VLOG_PROPERTY(ww_keyword, setWw_keyword)
    KT_VLOG_PROPERTY(cl_refer_tag, setCl_refer_tag)
    KT_VLOG_PROPERTY(cl_page_tag, setCl_page_tag)
    KT_VLOG_PROPERTY(cl_jump_num, setCl_jump_num)
    KT_VLOG_PROPERTY(cl_order_number, setCl_order_number)
    KT_VLOG_PROPERTY(cl_page_idx, setCl_page_idx)
    KT_VLOG_PROPERTY(cl_keyword, setCl_keyword)
#undef KT_VLOG_PROPERTY

    // A screen's page name: its class name, with "2" added for the second inner list
    // of the board ("tapMessageIndex") and of the topics tab ("tapUserTopicIndex").
    static QString pageName(const QString& className, const QString& innerListIndex = {});

    // A screen appeared: reports the step from the last page to this one (unless the
    // rules hold it back) and answers the screen's page name.
    QString pageDidAppear(const QString& className, const QString& innerListIndex = {});
    // A screen disappeared: turns the page's start time into its dwell time and
    // answers the referrer it kept.
    QString pageDidDisappear();
    // Time in the background never counts as dwell time.
    void applicationDidEnterBackground();
    void applicationDidBecomeActive();

    // Sends one page-view record when all three values are there, then starts the
    // clock of the new page.
    void pv_upLoadLogWithRefer_tag(const QString& refer_tag, const QString& page_tag,
                                   const QString& order_number);

    // Tests: a fresh state, as in a new process.
    static void resetShared();

private:
    KTVlogSingleton() = default;
    static qint64 now();

    QString m_pv_refer_tag{""}, m_pv_page_tag{""}, m_pv_jump_num{""}, m_pv_order_number{""},
        m_pv_page_idx{""}, m_pv_keyword{""}, m_pv_order_number_temp{""};
    QString m_ww_refer_tag{""}, m_ww_page_tag{""}, m_ww_jump_num{""}, m_ww_order_number{""},
        m_ww_page_idx{""}, m_ww_keyword{""};
    QString m_cl_refer_tag{""}, m_cl_page_tag{""}, m_cl_jump_num{""}, m_cl_order_number{""},
        m_cl_page_idx{""}, m_cl_keyword{""};
};
