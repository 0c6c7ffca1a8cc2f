#pragma once
// What a program folder shared by a group gives the group on what the programs make there.
//
// The launcher's permission step gives the catalogue users' group read and write on every
// file of the program folder, everything on every folder, and marks each folder
// set-group-id, so that whatever is made there later belongs to the group. What is made
// later has the rights of its maker's umask, though, and the usual one (022) leaves the
// group reading only: the next user of the group could then not write the catalogue
// another made, nor work in a Temp folder another made. So everything the programs make
// in such a folder gives the group what the permission step gives it, whatever the umask
// of the user who made it: a file the group's reading and writing (and running where its
// owner may run it), a folder everything and its own set-group-id bit.
//
// The programs do it themselves, rather than through default ACLs on the folders: each
// maker's own change of rights (the database engine sets its files' rights itself, a
// replacement sets its temporary's at the end) would narrow an ACL's mask again, and a
// file system without ACLs would lose the share silently.
//
// A folder is shared when it is set-group-id and its group may write in it. What is made
// there gets the group's rights only while it belongs to that group (as the set-group-id
// folder makes it) and to this process's user: nothing else is ever changed. Others'
// rights stay the umask's.

#include <QString>

#include <sys/types.h>

namespace files {

// The rights `mode` of something made in a shared folder, with what the group is given.
mode_t withGroupShare(mode_t mode, bool folder);

// The rights for a new file of group `gid` in `folder`: `mode`, with the group's share
// when `folder` is shared and `gid` is its group.
mode_t modeForNew(const QString& folder, mode_t mode, gid_t gid);

// Gives what is open as `fd`, just made in `folder`, the group's share when `folder` is
// shared. False only when its rights could not be changed.
bool shareMade(int fd, const QString& folder);
// The same for the file or folder at `path`, made by this process; a link there is left
// alone.
bool shareMade(const QString& path);

// Creates the folder `path` (its parent must exist), shared as above. True when this call
// made it: false when anything (a folder too) was there already, as QDir::mkdir.
bool makeFolder(const QString& path);
// Creates `path` with every missing folder on its way, each as makeFolder makes it (the
// way QDir::mkpath does). True when a folder is there now.
bool makePath(const QString& path);

} // namespace files
