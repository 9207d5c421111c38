#pragma once
// The sample world with the longest names its records can be given: as long
// as a dialog lets a user type them where one names the record (builders,
// communities, aliases, divisions, teams and national builders of 100
// characters, markets of 50, a lot's identifier, address, city, lot, block,
// job number and buyer as long as its fields take), and 300 characters,
// with emoji and right-to-left words among them, where only the service
// names it (users' first and last names, task names and the triggers' tasks,
// markets and builders, notes, crawler findings). The task page's filters
// are chosen among them. Each name starts as the record's sample name does,
// so a page showing it is still told apart.

#include <QString>

namespace veltrix::test {

class FakeService;

// The longest names the dialogs let a user type.
inline constexpr int kLongestName = 100;
inline constexpr int kLongestMarketName = 50;
// A name only the service sets: no dialog bounds it.
inline constexpr int kLongestServiceName = 300;
// The sample lot whose identifier and address are the longest.
inline constexpr const char* kLongestNamedLot = "sample-lot-03";

// `start` made `limit` characters long with words, as a typed name is.
QString longestName(const QString& start, int limit = kLongestName);
// `start` made `limit` characters long with words, emoji and right-to-left
// words among them, as the service may send a name.
QString longestServiceName(const QString& start, int limit = kLongestServiceName);

// Gives the kept sample world these names; call after the service serves
// the sample world and before the client's first sync.
void giveLongestNames(FakeService& service);
// Stores, in the client's data folder, the task page's filters on a market
// and a builder, so that its header's chips show their long names.
void filterTasksByLongestNames(const QString& dataFolder);

}  // namespace veltrix::test
