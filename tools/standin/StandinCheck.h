#pragma once

#include "support/StandinServer.h"
#include "support/StandinSet.h"

#include <map>

// `standin --check` (the build's test): the stand-ins' answers, asked in-process, say what
// a user of ./run would see. Each person looks the same in every answer, the messaging
// accounts named anywhere are the ones the rule gives (those registered on a messaging
// server), a conversation may send, each number signs in to an account of its own that
// keeps its data to itself, the pictures of a new post come at every size asked, its
// form's answer is kept as the samples', and a post in a topic is kept in its topic.
// Writes what is wrong to the standard error; false when anything is.
namespace standin {

bool check(const std::map<kt::test::StandinRole, kt::test::StandinServer*>& servers);

}  // namespace standin
