#pragma once

#include <QString>

namespace orders {

// The search kinds: the P_TIPO values of the product query.
namespace SearchKind {
constexpr int Description = -999;
constexpr int Code = 0;
constexpr int Barcode = -13;
constexpr int OrderItems = -2000;
constexpr int Supplier = 2000;
constexpr int Promotion = -11;
constexpr int FeaturedPromotion = -12;
constexpr int ActiveIngredient = 3000;
constexpr int ConditionProducts = 500000;
constexpr int Reference = 4000;
constexpr int Progressive = -14;
} // namespace SearchKind

// The key rule of the search box for one typed character: "%" never reaches the box (the
// query adds it itself), a to z become upper case, everything else passes. A null QChar means
// the key is dropped.
QChar searchBoxKey(QChar key);
// The same rule over a whole text (typing or pasting): "%" taken out, a to z in upper case.
QString searchBoxText(const QString& text);

// What Enter in the search box does with its text and the selected kind.
struct SearchDecision
{
    bool run = false;
    int kind = SearchKind::Description; // the query kind when run
    QString message;                    // shown with `title` and the error icon when not empty
    QString title;
};

// `fromOtherSender`: the Enter came from the window's F5 key rather than the box itself.
SearchDecision decideSearch(const QString& boxText, int currentKind, bool orderHasItems, bool fromOtherSender);

// The query kind the trimmed text chooses: "#P" lists the order's items, 1 to 9 digits are a
// code, 10 or more a barcode; anything else keeps the selected kind.
int queryKindForText(const QString& trimmed, int currentKind);

} // namespace orders
