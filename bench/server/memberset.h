#pragma once

#include <QString>

/// The benchmark's members, the same for the seeding and the measuring runs: member i's
/// pseudonym and profile codes come from i alone.
namespace MemberSet {

QString pseudonym(int i);

struct Profile {
    QString genre, cheveux, yeux, fumeur, matrimoniale, religion, enfants;
    int birthYear = 0;
    int locality = 0; ///< index into the localities, in id order
    bool photo = false;
};
Profile profile(int i, int localities);

} // namespace MemberSet
