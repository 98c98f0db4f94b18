/*
 * Runs edits on CMyList and checks what each leaves behind: the links in both directions, the
 * count, the node last touched by an insert or set, and the cursor. Each case applies its steps to
 * a new list and compares it with the expected values. Reading with GetNext moves the cursor, so
 * the state is checked before the forward walk. Deletion of lists that still hold nodes is
 * exercised separately.
 */
#include "backends/disk_index/my_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using List = CMyList<int>;
using Node = List::Node;

std::vector<int> Forward(List& list) {
    std::vector<int> values;
    for (Node* position = list.GetHeadPosition(); position != nullptr;)
        values.push_back(list.GetNext(position));
    return values;
}

// Follows the prev links from the tail and inserts at the front, so the result reads head to tail
// and can be compared with Forward. It leaves the cursor alone.
std::vector<int> Backward(const List& list) {
    std::vector<int> values;
    for (Node* node = list.Tail(); node != nullptr; node = node->prev) values.insert(values.begin(), node->data);
    return values;
}

struct ListCase {
    const char* name;
    std::function<void(List&)> steps;
    std::vector<int> values;
    int last;    // -1: null
    int cursor;  // -1: null
};

TEST(MyListTest, KeepsHeadTailCountLastAndCursorThroughEveryEdit) {
    const std::vector<ListCase> cases = {
        {"insert after null on empty", [](List& l) { l.InsertAfter(nullptr, 1); }, {1}, 1, -1},
        {"insert before null on empty", [](List& l) { l.InsertBefore(nullptr, 1); }, {1}, 1, -1},
        {"insert after null appends",
         [](List& l) { l.AddTail(1); l.AddTail(2); l.InsertAfter(nullptr, 3); }, {1, 2, 3}, 3, -1},
        {"insert before null prepends",
         [](List& l) { l.AddTail(1); l.InsertBefore(nullptr, 0); }, {0, 1}, 0, -1},
        {"insert in the middle",
         [](List& l) {
             Node* one = l.AddTail(1);
             Node* three = l.AddTail(3);
             l.InsertAfter(one, 2);
             // The list goes from 1, 2, 3 to 1, 2, 25, 3. The AddHead that follows makes the 0 the
             // last node added.
             l.InsertBefore(three, 25);
             l.AddHead(0);
         },
         {0, 1, 2, 25, 3}, 0, -1},
        {"remove the node last and cursor point to",
         [](List& l) {
             l.AddTail(1);
             Node* two = l.AddTail(2);
             // Puts the cursor on the node that last already points to, so the removal has to
             // clear both.
             l.GetAt(two);
             l.RemoveAt(two);
         },
         {1}, -1, -1},
        {"remove the head keeps last",
         [](List& l) {
             Node* one = l.AddTail(1);
             l.AddTail(2);
             l.RemoveAt(one);
         },
         {2}, 2, -1},
        {"remove the only node", [](List& l) { l.RemoveAt(l.AddTail(1)); }, {}, -1, -1},
        {"remove all on empty", [](List& l) { l.RemoveAll(); }, {}, -1, -1},
        {"remove all", [](List& l) { l.AddTail(1); l.AddTail(2); l.GetAt(l.Head()); l.RemoveAll(); },
         {}, -1, -1},
        {"set at keeps place",
         [](List& l) { l.AddTail(1); l.SetAt(l.AddTail(2), 9); l.GetAt(l.Head()); }, {1, 9}, 9, 1},
    };
    for (const ListCase& c : cases) {
        List list;
        c.steps(list);
        EXPECT_EQ(list.GetCount(), static_cast<int>(c.values.size())) << c.name;
        EXPECT_EQ(Backward(list), c.values) << c.name;
        EXPECT_EQ(list.Last() ? list.Last()->data : -1, c.last) << c.name;
        EXPECT_EQ(list.Cursor() ? list.Cursor()->data : -1, c.cursor) << c.name;
        EXPECT_EQ(list.Head() == nullptr, c.values.empty()) << c.name;
        EXPECT_EQ(list.Tail() == nullptr, c.values.empty()) << c.name;
        // Has to come after the cursor check above, because this walk moves the cursor.
        EXPECT_EQ(Forward(list), c.values) << c.name;
        // A walk leaves the cursor on the last node it returned.
        EXPECT_EQ(list.Cursor() ? list.Cursor()->data : -1, c.values.empty() ? -1 : c.values.back())
            << c.name;
    }
}

TEST(MyListTest, ArraysOfListsAreDeletedThroughTheBaseWithTheirNodes) {
    auto* lists = new CMyList<int>[3];
    // List i gets i + 1 nodes, so deleting the array has to free six nodes from lists of different
    // lengths.
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k <= i; ++k) lists[i].AddTail(k);
    EXPECT_EQ(lists[2].GetCount(), 3);
    delete[] lists;  // LSan under the sanitizer build reports any node left

    CMyList<int>* list = new CMyList<int>;
    list->AddTail(1);
    delete list;
}

}  // namespace
