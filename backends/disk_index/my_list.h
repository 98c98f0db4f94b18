// The doubly linked list of the disk-index library, shared with the disk
// module across the library's interface: both compile this template, so its
// layout and its allocation rule (one node per element through the process's
// new and delete) are part of that interface. No lock: callers lock around
// shared lists.
#pragma once

template <class T>
struct CMyListNode {
    T data;
    CMyListNode* next;
    CMyListNode* prev;
};

template <class T>
class CMyList {
public:
    using Node = CMyListNode<T>;

    CMyList() = default;
    CMyList(const CMyList&) = delete;
    CMyList& operator=(const CMyList&) = delete;
    virtual ~CMyList() { RemoveAll(); }

    Node* AddHead(const T& element) { return InsertBefore(m_head, element); }
    Node* AddTail(const T& element) { return InsertAfter(m_tail, element); }

    // A null position appends at the tail.
    Node* InsertAfter(Node* position, const T& element) {
        if (position == nullptr) position = m_tail;
        Node* node = new Node{element, nullptr, position};
        if (position == nullptr) {
            m_head = node;
            m_tail = node;
        } else {
            node->next = position->next;
            position->next = node;
            if (node->next != nullptr) node->next->prev = node;
            else m_tail = node;
        }
        return Inserted(node);
    }

    // A null position inserts at the head.
    Node* InsertBefore(Node* position, const T& element) {
        if (position == nullptr) position = m_head;
        Node* node = new Node{element, position, nullptr};
        if (position == nullptr) {
            m_head = node;
            m_tail = node;
        } else {
            node->prev = position->prev;
            position->prev = node;
            if (node->prev != nullptr) node->prev->next = node;
            else m_head = node;
        }
        return Inserted(node);
    }

    void RemoveAt(Node* node) {
        if (node->prev != nullptr) node->prev->next = node->next;
        else m_head = node->next;
        if (node->next != nullptr) node->next->prev = node->prev;
        else m_tail = node->prev;
        if (m_last == node) m_last = nullptr;
        if (m_cursor == node) m_cursor = nullptr;
        --m_count;
        delete node;
    }

    void RemoveAll() {
        for (Node* node = m_head; node != nullptr;) {
            Node* next = node->next;
            delete node;
            node = next;
        }
        m_head = m_tail = m_last = m_cursor = nullptr;
        m_count = 0;
    }

    Node* GetHeadPosition() { return m_cursor = m_head; }
    // The element at `position`; `position` moves on to the next node.
    T& GetNext(Node*& position) {
        Node* node = position;
        position = node->next;
        m_cursor = node;
        return node->data;
    }
    T& GetAt(Node* node) {
        m_cursor = node;
        return node->data;
    }
    void SetAt(Node* node, const T& element) { node->data = element; }
    int GetCount() const { return m_count; }

    // Read-only views for the library's own searches; they move no cursor.
    Node* Head() const { return m_head; }
    Node* Tail() const { return m_tail; }
    Node* Last() const { return m_last; }
    Node* Cursor() const { return m_cursor; }

private:
    Node* Inserted(Node* node) {
        ++m_count;
        m_last = node;
        return node;
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int m_count = 0;
    Node* m_last = nullptr;
    Node* m_cursor = nullptr;
};
