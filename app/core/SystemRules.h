// The system rules that the options window switches on and off, each described once: its switch,
// the check box that holds it, the key "Conf/Sistema.ini" keeps it under, the box's text and the
// reason a message it marks is given. The options window (`UConfig`), the options file
// (`OptionsFile`) and the main window walk this table; the classification (`Classifier`) holds
// each rule's test and reads its switch and reason from here.
//
// A new rule: its switch in `SystemSwitches`, its row in `kSystemRules`, its `ReasonKind` with
// its text (`Reasons.cpp`), and its test in `Classifier.cpp`.
#pragma once

#include "Language.h"
#include "ReasonKind.h"

#include <array>
#include <cstddef>

// The switches of the system rules, one per check box of the options window, as a first run has
// them: every box ticked.
struct SystemSwitches {
    bool SenderIsRecipientSwitch = true;
    bool RecipientDomainSwitch = true;
    bool BlankSenderAndRecipientSwitch = true;
    bool BlankSenderSwitch = true;
    bool ReplyToDomainSwitch = true;
    bool BlankSubjectSwitch = true;
    bool MessageSizeSwitch = true;
    bool SpammerSwitch = true;

    bool operator==(const SystemSwitches&) const = default;
};

struct SystemRule {
    bool SystemSwitches::*isOn; // its switch
    // The options window's check box; "Conf/Sistema.ini" keeps its state as box + ".Checked".
    const char* box;
    TextPair label; // the box's text
    ReasonKind reason;
    // Its value's place among those a new "Sistema" section is written with, as earlier versions
    // wrote them (the DNS server's is `OptionsFile::DnsServerPlace`); a new rule takes the next.
    int storedPlace;
};

// In the order the options window shows the boxes.
inline constexpr std::array kSystemRules{
    SystemRule{.isOn = &SystemSwitches::SenderIsRecipientSwitch,
               .box = "CBemiigualdesti",
               .label = {u"Emitente igual ao destinatário", u"From: equal TO:"},
               .reason = ReasonKind::SenderIsRecipient,
               .storedPlace = 4},
    SystemRule{.isOn = &SystemSwitches::BlankSenderSwitch,
               .box = "CBEmiembranco",
               .label = {u"Emitente em branco", u"Blank From: "},
               .reason = ReasonKind::BlankSender,
               .storedPlace = 3},
    SystemRule{.isOn = &SystemSwitches::BlankSenderAndRecipientSwitch,
               .box = "CBEmiedestibranco",
               .label = {u"Emitente e destinatário em branco", u"Blank From: and TO: "},
               .reason = ReasonKind::BlankSenderAndRecipient,
               .storedPlace = 2},
    SystemRule{.isOn = &SystemSwitches::BlankSubjectSwitch,
               .box = "CBassuntobranco",
               .label = {u"Assunto em branco", u"Blank subject"},
               .reason = ReasonKind::BlankSubject,
               .storedPlace = 0},
    SystemRule{.isOn = &SystemSwitches::ReplyToDomainSwitch,
               .box = "CBemirespparadifere",
               .label = {u"Domínio do Emitente e responder-para diferem",
                         u"Domain in Replay-To: not equal to domain in FROM:"},
               .reason = ReasonKind::ReplyToDomain,
               .storedPlace = 5},
    SystemRule{.isOn = &SystemSwitches::RecipientDomainSwitch,
               .box = "CBDomidifereEmail",
               .label = {u"Domínio do destinatário difere do email da conta de correio",
                         u"TO: domain is not equal to your email domain"},
               .reason = ReasonKind::RecipientDomain,
               .storedPlace = 1},
    SystemRule{
        .isOn = &SystemSwitches::SpammerSwitch,
        .box = "CBSpammer",
        .label = {u"Avisar se o emitente é um provável spammer", u"Sender is a probable spammer"},
        .reason = ReasonKind::ProbableSpammer,
        .storedPlace = 8},
    SystemRule{.isOn = &SystemSwitches::MessageSizeSwitch,
               .box = "CBTama",
               .label = {u"Avisar quando tamanho da mensagem for superior a 100Kb",
                         u"Size of message greater than 100 Kb"},
               .reason = ReasonKind::SizeWarning,
               .storedPlace = 6},
};

// Every switch has one row, and no row shares another's switch.
constexpr bool EachSwitchHasOneRow() {
    if (sizeof(SystemSwitches) != kSystemRules.size() * sizeof(bool))
        return false;
    for (std::size_t i = 0; i < kSystemRules.size(); ++i)
        for (std::size_t j = i + 1; j < kSystemRules.size(); ++j)
            if (kSystemRules[i].isOn == kSystemRules[j].isOn)
                return false;
    return true;
}
static_assert(EachSwitchHasOneRow(), "a switch of SystemSwitches lacks its row in kSystemRules");

// The row of a switch.
constexpr const SystemRule& SystemRuleOf(bool SystemSwitches::*isOn) {
    for (const SystemRule& rule : kSystemRules)
        if (rule.isOn == isOn)
            return rule;
    return kSystemRules.front(); // not reached: every switch has its row
}

// Every switch on, or every one off.
constexpr SystemSwitches AllSystemSwitches(bool on) {
    SystemSwitches switches;
    for (const SystemRule& rule : kSystemRules)
        switches.*rule.isOn = on;
    return switches;
}
