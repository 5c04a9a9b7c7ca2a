"""IntControl 93/1 on programs that osslsigncode has signed."""
import hashlib
import ssl
import subprocess

from cases import Case

AUTHORITY = """[ca]
default_ca = own
[own]
database = index
serial = serial
new_certs_dir = .
default_md = sha256
policy = anything
[anything]
commonName = supplied
[code]
extendedKeyUsage = serverAuth, codeSigning
[mail]
extendedKeyUsage = emailProtection
"""

SCRIPT = """Echo(IntControl(93, 1, "signed.exe", 0, 0))
ErrorMode(@OFF)
IntControl(93, 1, "mail.exe", 0, 0)
Echo(LastError() : " " : (StrIndex(qrerroradditionalinfo, "Signing certificate not found in file", 1, @FWDSCAN) > 0))
IntControl(93, 1, "plain.exe", 0, 0)
Echo(LastError() : " " : (StrIndex(qrerroradditionalinfo, "Error opening certificate store", 1, @FWDSCAN) > 0))
"""


def sign_programs(work):
    def run(command):
        subprocess.run(command.split(), cwd=work, check=True, capture_output=True)

    run("x86_64-w64-mingw32-gcc -s -o plain.exe plain.c")
    run("openssl genrsa -out key.pem 2048")
    for name, year, usage in [("old", 2020, "code"), ("new", 2022, "code"), ("older", 2019, "code"), ("mail", 2024, "mail")]:
        run(f"openssl req -new -key key.pem -subj /CN={name} -out request.pem")
        run(f"openssl ca -batch -notext -config authority -selfsign -keyfile key.pem -in request.pem -extensions {usage} "
            f"-startdate {year}0101000000Z -enddate 20490101000000Z -out {name}.pem")
    (work / "more.pem").write_text("".join((work / f"{name}.pem").read_text() for name in ["mail", "new", "older"]))
    run("osslsigncode sign -certs old.pem -ac more.pem -key key.pem -in plain.exe -out signed.exe")
    run("osslsigncode sign -certs mail.pem -key key.pem -in plain.exe -out mail.exe")


def check(work, printed):
    digest = hashlib.sha1(ssl.PEM_cert_to_DER_cert((work / "new.pem").read_text())).digest()
    assert printed == ["".join(f"{byte:X}" for byte in digest), "1825 1", "1825 1"], printed


def cases():
    files = {"authority": AUTHORITY.encode(), "index": b"", "serial": b"01\n", "plain.c": b"int main(void) { return 0; }\n"}
    yield Case("the newest code-signing certificate of a file", SCRIPT, out=None, files=files, setup=sign_programs, check=check)
