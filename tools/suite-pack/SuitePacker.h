#ifndef SUITEPACKER_H
#define SUITEPACKER_H

#include <QVersionNumber>

#include <string>
#include <utility>
#include <vector>

// Writes a complete suite folder: the vendor's content, the launcher, its
// library and the opener with the run-time they need and the start-up file of
// removable media, as the build laid them out. The result appears under its name only when
// complete: it is written into a hidden sibling and renamed at the end. Paths are bytes.
class SuitePacker
{
public:
    struct Kind
    {
        std::string name;
        int files = 0;
        unsigned long long bytes = 0;
    };

    // runtime: the folder the build lays out for every packed suite.
    explicit SuitePacker(std::string runtime);

    // False with error() set (one line) when nothing was written.
    bool pack(const std::string &folder, const std::string &out);

    const std::string &error() const { return m_error; }
    // What the vendor's folder had that the packed one does not: relative
    // path and why.
    const std::vector<std::pair<std::string, std::string>> &leftOut() const { return m_leftOut; }
    // The vendor's entries that the packer's own replaced.
    const std::vector<std::string> &replaced() const { return m_replaced; }
    // Files and bytes by kind: Qt, other libraries, plugins, the suite.
    const std::vector<Kind> &contents() const { return m_contents; }
    // The newest versions of glibc (GLIBC_) and of the C++ library
    // (GLIBCXX_) that any program or library of the folder needs: the oldest
    // the customer's machine may have.
    QVersionNumber glibcNeeded() const { return m_glibc; }
    QVersionNumber cxxLibraryNeeded() const { return m_cxx; }

    // The names at the top of a packed folder that are the packer's own:
    // those at the top of its run-time, in order.
    std::vector<std::string> ownNames() const;

private:
    // Whether the folder can be packed into out; parent: the folder out goes in.
    bool check(const std::string &folder, const std::string &out, std::string &parent);
    // The folder to pack exists and can be read; realFolder: its real path.
    bool checkFolder(const std::string &folder, std::string &realFolder);
    // The real path out will have, for an out that does not exist yet.
    bool resolveNewOut(const std::string &out, std::string &realOut);
    // out is neither the folder nor inside it.
    bool checkOutElsewhere(const std::string &folder, const std::string &realFolder,
                           const std::string &out, const std::string &realOut);
    void clearResults();
    // The hidden folder the result is written into before it takes its name.
    bool makeStaging(const std::string &parent, const std::string &out, std::string &staging);
    // The vendor's folder and the run-time copied into staging, and counted.
    bool fill(const std::string &staging, const std::string &folder);
    // staging becomes out.
    bool moveInPlace(const std::string &staging, const std::string &out);
    bool tally(const std::string &root, const std::string &relative);
    void readVersionNeeds(const std::string &root);

    std::string m_runtime;
    std::string m_error;
    std::vector<std::pair<std::string, std::string>> m_leftOut;
    std::vector<std::string> m_replaced;
    std::vector<Kind> m_contents;
    std::vector<std::string> m_files;
    QVersionNumber m_glibc;
    QVersionNumber m_cxx;
};

#endif // SUITEPACKER_H
