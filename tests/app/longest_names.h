#pragma once
// The sample world with the longest names its records can be given through
// the client's dialogs and fields, as a user may type them: builders,
// communities, aliases, divisions, teams and national builders of 100
// characters, markets of 50, users' first and last names of 50, a lot whose
// own identifier and address are 100, and crawler findings
// named as long, and the task page's filters chosen among them. Each name starts as the record's sample name does, so a
// page showing it is still told apart.

#include <QString>

namespace veltrix::test {

class FakeService;

// The longest names the dialogs let a user type.
inline constexpr int kLongestName = 100;
inline constexpr int kLongestMarketName = 50;
// A user's first or last name, as the directory may give it (no dialog here names users).
inline constexpr int kLongestPersonName = 50;
// The sample lot whose identifier and address are the longest.
inline constexpr const char* kLongestNamedLot = "sample-lot-03";

// `start` made `limit` characters long with words, as a typed name is.
QString longestName(const QString& start, int limit = kLongestName);

// Gives the kept sample world these names; call after the service serves
// the sample world and before the client's first sync.
void giveLongestNames(FakeService& service);
// Stores, in the client's data folder, the task page's filters on a market
// and a builder, so that its header's chips show their long names.
void filterTasksByLongestNames(const QString& dataFolder);

}  // namespace veltrix::test
