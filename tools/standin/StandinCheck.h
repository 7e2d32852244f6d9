#pragma once

#include "support/StandinServer.h"
#include "support/StandinSet.h"

#include <map>

// `standin --check` (the build's test): the stand-ins' answers, asked in-process, say what
// a user of ./run would see. Each person looks the same in every answer, the messaging
// accounts named anywhere are the ones the rule gives (those registered on a messaging
// server), a conversation may send, the log-in answers to the number typed, the pictures
// of a new post come at every size asked and its form's answer is kept as the samples'.
// Writes what is wrong to the standard error; false when anything is.
namespace standin {

bool check(const std::map<kt::test::StandinRole, kt::test::StandinServer*>& servers);

}  // namespace standin
