#pragma once

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

// What a directory listing met besides the names it took, for callers that
// must not act on an incomplete list.
struct ListingReport {
    bool listed = false;  // the directory was opened and read to its end
    // Matching files left out because their names have no GBK form, as GBK
    // text with '?' for each character that GBK lacks.
    std::vector<std::string> names_without_gbk;
};

class ListBox;

// Told of every change to a list box, so that a screen can follow it.
class ListObserver {
public:
    virtual ~ListObserver() = default;
    // After `text` was inserted at `position` (1-based).
    virtual void line_inserted(const ListBox& list, int position, const std::string& text) = 0;
    // After the items were replaced by a directory listing.
    virtual void list_reset(const ListBox& list) = 0;
};

// The model behind a list box of the window: the window shows it, the command
// prints it, the tests read it. Items are ANSI (GBK) text; positions are 1-based.
class ListBox {
public:
    // `name` is the control's name in the window ("lb_2"); a list that no
    // window shows may have none.
    explicit ListBox(std::string name = {}) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    // One observer at a time; nullptr for none. It must outlive the list or be
    // taken off first.
    void set_observer(ListObserver* observer) { observer_ = observer; }

    int count() const { return int(items_.size()); }
    // Item n (1-based); empty text when n is out of range.
    std::string item(int n) const;
    std::vector<std::string> items() const;
    // The file behind item n of a directory listing, named as the file system
    // names it (the item is that name in GBK); empty for an inserted item.
    std::filesystem::path file_name(int n) const;

    // Inserts at position n without re-sorting; n past the end appends. The
    // progress list takes every line at its top, so that end is cheap too.
    void insert(int n, const std::string& text);

    // Replaces the items with the names of the entries of `directory` that
    // are not directories (also through a link) and whose names match
    // `pattern` ("*.sql"; '*' and '?' wildcards, letter case ignored), sorted
    // by name ignoring letter case. A FIFO, a device, a socket or a link that
    // leads nowhere is listed, for its reader to find that it cannot be read.
    // A missing directory gives an empty list. Names become GBK; a name with
    // no GBK form is left out, and the report says so.
    ListingReport fill_from_directory(const std::filesystem::path& directory, const std::string& pattern);

private:
    struct Item {
        std::string text;
        std::filesystem::path file;
    };

    std::string name_;
    ListObserver* observer_ = nullptr;
    std::deque<Item> items_;
};

// Wildcard match of a file name against a listing pattern, ASCII letter case ignored.
bool matches_pattern(const std::string& name, const std::string& pattern);

// Orders names as the list box keeps them: by bytes with ASCII letters folded.
bool name_less_ignoring_case(const std::string& a, const std::string& b);
