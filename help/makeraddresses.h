#pragma once

#include <QStringView>

namespace orinote::maker {

// The maker's addresses on the maker-information page. They are product
// settings: change them here and nowhere else.
inline constexpr QStringView kHomepage = u"http://www.example.com/torlensoft/";
inline constexpr QStringView kAuthorPage = u"http://www.example.net/authors/torlensoft/";
inline constexpr QStringView kEmail = u"torlensoft@example.org";

}  // namespace orinote::maker
