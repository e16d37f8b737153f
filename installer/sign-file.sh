#!/usr/bin/env bash
# Signs a Windows program or Windows Installer package with Authenticode (SHA-256) through osslsigncode: <in> signed
# into <out>, which may be <in> itself. The certificate and its key come from the PKCS#12 file in PELORIN_SIGN_PFX, opened with the
# password held in the file PELORIN_SIGN_PASSWORD_FILE (read by osslsigncode itself: the password is on no
# command line and in no output); PELORIN_SIGN_TIMESTAMP_URL, when set, names an RFC 3161 time-stamp server.
# On any failure <out> is not written and nothing signed in part is left beside it.
set -euo pipefail
in="$1" out="$2"
name="$(basename "$out")"
if [ -z "${PELORIN_SIGN_PFX:-}" ] || [ -z "${PELORIN_SIGN_PASSWORD_FILE:-}" ]; then
  echo "error: signing $name: PELORIN_SIGN_PFX and PELORIN_SIGN_PASSWORD_FILE must name the certificate and its password file" >&2
  exit 1
fi
args=(sign -pkcs12 "$PELORIN_SIGN_PFX" -readpass "$PELORIN_SIGN_PASSWORD_FILE" -h sha256
      -n "Tulvaro Pelorin Console")
# A package's signature covers its summary information and the metadata of its streams as well (the MsiDigitalSignatureEx
# stream), as Windows Installer checks it.
case "$name" in
  *.msi) args+=(-add-msi-dse) ;;
esac
if [ -n "${PELORIN_SIGN_TIMESTAMP_URL:-}" ]; then
  args+=(-ts "$PELORIN_SIGN_TIMESTAMP_URL")
fi
part="$out.signing"
log="$out.signing.log"
trap 'rm -f "$part" "$log"' EXIT
rm -f "$part"
if ! osslsigncode "${args[@]}" -in "$in" -out "$part" >"$log" 2>&1; then
  echo "error: signing $name failed; osslsigncode said:" >&2
  sed 's/^/    /' "$log" >&2
  exit 1
fi
mv -f "$part" "$out"
