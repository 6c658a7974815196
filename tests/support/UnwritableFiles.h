#pragma once

#include <QFileDevice>
#include <QList>
#include <QString>
#include <QStringList>

// Files and folders that whoever runs the test cannot write, root included: their write bits go,
// and under root, who ignores those, they are marked immutable as well. Each is then shown to be
// unwritable by trying (a file opened for writing, a file made in a folder). All is put back as it
// was when the object goes, so that the temporary folders holding them can be removed.
class UnwritableFiles
{
public:
    explicit UnwritableFiles(const QStringList &paths);
    ~UnwritableFiles();
    UnwritableFiles(const UnwritableFiles &) = delete;
    UnwritableFiles &operator=(const UnwritableFiles &) = delete;

    // False when one of them could not be made unwritable here (root on a file system without the
    // immutable mark, or without the right to set it); problem() says which and why.
    bool isValid() const { return m_problem.isEmpty(); }
    QString problem() const { return m_problem; }

private:
    struct Kept {
        QString path;
        QFileDevice::Permissions permissions;
        bool immutable = false;
    };
    QList<Kept> m_kept;
    QString m_problem;
};
