#pragma once
// The maker's Ed25519 public key: only a control file signed with its private half is believed.
// The private key is kept by the maker, away from the sources.

#include <QByteArray>

QByteArray makerUpdatePublicKey();
