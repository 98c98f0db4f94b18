/*
 * Maps an operation code to its pair of interface text numbers by searching a constant table from
 * the top. It yields numbers only; turning them into words is left to the language table. A code
 * without a row and a code whose row is empty give the same default pair, so a caller cannot tell
 * them apart from the result. Nothing here changes at run time, so lookups need no lock.
 */
#include "app/operation_code.h"

namespace {

// The code is stored in the row because the codes have gaps and cannot serve as an index: 35 is
// followed by 40, which stands at index 35.
struct OperationRow {
    int code;
    OperationTexts texts;
};

// Both numbers of a pair are equal except for code 14 and codes 16 to 27, where they differ: 14
// has 10006 and 64004. Keep their order when editing such a row, since swapping them changes which
// text is used where. Codes 34, 35 and 45 are listed with no texts. Each code appears once; a
// second row for the same code would never be reached. The LanguageTextId{...} form lets the
// source scan find the numbers, so a bare number here would escape its check.
constexpr OperationRow kRows[] = {
    {1, {LanguageTextId{292001}, LanguageTextId{292001}}},
    {2, {LanguageTextId{63055}, LanguageTextId{63055}}},
    {3, {LanguageTextId{11114}, LanguageTextId{11114}}},
    {4, {LanguageTextId{11116}, LanguageTextId{11116}}},
    {5, {LanguageTextId{64039}, LanguageTextId{64039}}},
    {6, {LanguageTextId{63050}, LanguageTextId{63050}}},
    {7, {LanguageTextId{63052}, LanguageTextId{63052}}},
    {8, {LanguageTextId{63051}, LanguageTextId{63051}}},
    {9, {LanguageTextId{63054}, LanguageTextId{63054}}},
    {10, {LanguageTextId{64000}, LanguageTextId{64000}}},
    {11, {LanguageTextId{64001}, LanguageTextId{64001}}},
    {12, {LanguageTextId{64002}, LanguageTextId{64002}}},
    {13, {LanguageTextId{64003}, LanguageTextId{64003}}},
    {14, {LanguageTextId{10006}, LanguageTextId{64004}}},
    {15, {LanguageTextId{64038}, LanguageTextId{64038}}},
    {16, {LanguageTextId{10008}, LanguageTextId{64005}}},
    {17, {LanguageTextId{10011}, LanguageTextId{64006}}},
    {18, {LanguageTextId{10012}, LanguageTextId{64007}}},
    {19, {LanguageTextId{10010}, LanguageTextId{64008}}},
    {20, {LanguageTextId{10009}, LanguageTextId{64009}}},
    {21, {LanguageTextId{10618}, LanguageTextId{64010}}},
    {22, {LanguageTextId{10619}, LanguageTextId{64011}}},
    {23, {LanguageTextId{10633}, LanguageTextId{64012}}},
    {24, {LanguageTextId{10609}, LanguageTextId{64013}}},
    {25, {LanguageTextId{10610}, LanguageTextId{64014}}},
    {26, {LanguageTextId{10611}, LanguageTextId{64015}}},
    {27, {LanguageTextId{10620}, LanguageTextId{64016}}},
    {28, {LanguageTextId{64017}, LanguageTextId{64017}}},
    {29, {LanguageTextId{64018}, LanguageTextId{64018}}},
    {30, {LanguageTextId{64019}, LanguageTextId{64019}}},
    {31, {LanguageTextId{64020}, LanguageTextId{64020}}},
    {32, {LanguageTextId{64021}, LanguageTextId{64021}}},
    {33, {LanguageTextId{10600}, LanguageTextId{10600}}},
    {34, {}},
    {35, {}},
    {40, {LanguageTextId{64022}, LanguageTextId{64022}}},
    {41, {LanguageTextId{64023}, LanguageTextId{64023}}},
    {42, {LanguageTextId{64024}, LanguageTextId{64024}}},
    {43, {LanguageTextId{64025}, LanguageTextId{64025}}},
    {44, {LanguageTextId{64026}, LanguageTextId{64026}}},
    {45, {}},
    {50, {LanguageTextId{64027}, LanguageTextId{64027}}},
    {51, {LanguageTextId{64028}, LanguageTextId{64028}}},
    {52, {LanguageTextId{64029}, LanguageTextId{64029}}},
    {53, {LanguageTextId{64030}, LanguageTextId{64030}}},
    {54, {LanguageTextId{35063}, LanguageTextId{35063}}},
    {55, {LanguageTextId{35064}, LanguageTextId{35064}}},
    {60, {LanguageTextId{64031}, LanguageTextId{64031}}},
    {61, {LanguageTextId{64032}, LanguageTextId{64032}}},
    {62, {LanguageTextId{64033}, LanguageTextId{64033}}},
    {63, {LanguageTextId{64034}, LanguageTextId{64034}}},
    {70, {LanguageTextId{64035}, LanguageTextId{64035}}},
    {71, {LanguageTextId{64036}, LanguageTextId{64036}}},
    {80, {LanguageTextId{64037}, LanguageTextId{64037}}},
};

}  // namespace

// Code 16 stops at its row and gives 10008 and 64005; code 36 matches no row and reaches the final
// return. The pair is returned by value, so the caller holds no reference into the table.
OperationTexts GetOperationTexts(int code) {
    for (const OperationRow& row : kRows)
        if (row.code == code) return row.texts;
    // Zero, negative and unlisted codes end here too, so no range check is needed beforehand.
    return {};
}
