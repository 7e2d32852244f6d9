/*
 * Edits one line of text, either the nickname or the company name, with m_isEditeCompany choosing
 * title, hint, length limit and reply key. Each change in the field updates the save button and
 * cuts the text to the limit; saving or the Return key leads to saveNickname, which checks the
 * characters before postData. The mode must be set before the view loads, because initSubViews
 * reads it once for the title and hint.
 */
#include "Profile/KTNickname.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTOwnedViews.h"
#include "Common/KTStyle.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Strings.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"

namespace {

// The plus sign demands at least one character, and no space is allowed: "小明88" matches, "小 明"
// does not.
constexpr auto kNicknamePattern = "[a-zA-Z0-9\\x{4E00}-\\x{9FA5}]+";

}  // namespace

KTNickname::KTNickname(QObject* parent) : KTFieldEditor(parent) {}

KTNickname::~KTNickname()
{
    // The registered handler captures this, so it must not outlive the editor.
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    // A field made by the setter before the view was built has no parent.
    KTDeleteUnparented(m_textField);
}

bool KTNickname::isWholeEnptyWithString(const QString& text)
{
    return text.trimmed().isEmpty();
}

void KTNickname::setNickName(const QString& value)
{
    // Only a null string is ignored; an empty one clears the field.
    if (value.isNull())
        return;
    textField()->setText(value);
}

kit::TextField* KTNickname::textField()
{
    if (!m_textField) {
        m_textField = makeSingleLineField();
        m_textField->setReturnKeyType(kit::TextField::ReturnKeyDone);
        m_textField->setDelegate(this);
    }
    return m_textField;
}

kit::Label* KTNickname::lable()
{
    if (!m_lable) {
        // The hint sits directly below the field, inset by 10 on both sides, so asking for the
        // label also creates the field.
        const QRectF field = textField()->frame();
        m_lable = new kit::Label(QRectF(10, field.bottom(), field.width() - 20, field.height()));
        m_lable->setTextColor(kit::Color::gray());
        m_lable->setBackgroundColor(kit::Color::clear());
        m_lable->setTextAlignment(kit::TextAlignment::Left);
        m_lable->setFont(KTStyle::captionFont());
    }
    return m_lable;
}

kit::ScrollView* KTNickname::backGroundView()
{
    if (!m_backGroundView)
        m_backGroundView = makeScrollArea();
    return m_backGroundView;
}

void KTNickname::viewDidLoad()
{
    KTFieldEditor::viewDidLoad();
    kit::NotificationCenter::defaultCenter().addObserver(
        this, kit::UITextFieldTextDidChangeNotification,
        [this](const kit::Notification&) { textViewEditChanged(); }, textField());
    initSubViews();
}

void KTNickname::initSubViews()
{
    setTitle(m_isEditeCompany ? QStringLiteral("公司") : QStringLiteral("昵称"));
    lable()->setText(m_isEditeCompany ? QStringLiteral("公司名称不超过20个字")
                                      : QStringLiteral("仅支持中文、英文和数字"));
    setNavigationBar();
    // A value set before loading raised no call to textViewEditChanged, so the button's first
    // state is worked out here.
    saveItem()->setEnabled(!textField()->text().isEmpty());
    view()->addSubview(backGroundView());
    setContentArea(backGroundView());
    backGroundView()->addSubview(textField());
    backGroundView()->addSubview(lable());
    endEditingOnTap(backGroundView());
    textField()->becomeFirstResponder();
}

void KTNickname::onClickLeftButtonItem()
{
    textField()->resignFirstResponder();
    KTFieldEditor::onClickLeftButtonItem();
}

void KTNickname::textViewEditChanged()
{
    // Spaces alone enable the button too; the pattern check in saveNickname then turns them away.
    saveItem()->setEnabled(!textField()->text().isEmpty());
    cutToLimit(textField(), MaxNumberOfDescriptionChars(), true);
}

void KTNickname::saveNickname()
{
    textField()->resignFirstResponder();
    const QString text = textField()->text();
    if (!kit::Strings::fullMatch(text, QString::fromLatin1(kNicknamePattern))) {
        showNotice(QStringLiteral("昵称只能为英文，汉字和数字！"));
        return;
    }
    postData(text);
}

bool KTNickname::textFieldShouldReturn(kit::TextField* field)
{
    // Blank text keeps the keyboard up and saves nothing. Other text ends editing even when
    // saveNickname refuses it.
    if (isWholeEnptyWithString(field->text()))
        return false;
    saveNickname();
    field->resignFirstResponder();
    return true;
}

QString KTNickname::fieldKey() const
{
    return m_isEditeCompany ? QStringLiteral("company") : QStringLiteral("nickname");
}

std::function<void(const QString&)> KTNickname::sessionSetter() const
{
    // Company mode has no session value to set; the empty function must be tested before it is
    // called.
    if (m_isEditeCompany)
        return {};
    return [](const QString& nickname) { KTAccessNetInfo::shareKTAccessNetInfo().setNickname(nickname); };
}
