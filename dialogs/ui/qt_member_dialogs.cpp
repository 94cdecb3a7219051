#include "dialogs/ui/qt_member_dialogs.h"

#include "core/ui/codec.h"
#include "dialogs/ui/kick_form.h"
#include "dialogs/ui/private_form.h"
#include "dialogs/ui/withhold_form.h"

namespace quorvel {

std::optional<KickChoice> QtMemberDialogs::AskKick(const std::string& caption, int kickLevel) {
    KickForm form(FromBytes(caption, m_encoding), kickLevel, m_encoding, &m_parent);
    form.exec();
    return form.choice();
}

std::optional<WithholdMode> QtMemberDialogs::AskWithhold(const std::string& caption) {
    WithholdForm form(FromBytes(caption, m_encoding), &m_parent);
    form.exec();
    return form.choice();
}

std::optional<PrivateChoice> QtMemberDialogs::AskPrivate(UserPort& port, TextEncoding encoding) {
    PrivateForm form(port, encoding, &m_parent);
    form.exec();
    return form.choice();
}

}  // namespace quorvel
