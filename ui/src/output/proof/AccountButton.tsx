import { useEffect, useMemo, useRef, useState } from 'react';
import { hasNative, invoke } from '../../shell/bridge';
import { currentAccount, migrateStoredToken, rememberAccount, subscribeAccount, type ProofAccount } from './proofAccount';
import { nativeProofClient, type ProofClient } from './proofClient';
import { accountButtonLabel } from './proofTexts';
import { SignInDialog } from './SignInDialog';
import { signOut } from './signIn';
import './proof.css';

let migration: Promise<void> | null = null;

/** A name without a token (one kept only in memory by a run without a keyring) is no sign-in. */
async function forgetLostToken(client: ProofClient): Promise<void> {
  try {
    if (currentAccount() && !(await client.status()).signedIn) rememberAccount(null);
  } catch {
    // The header keeps what it knows; the upload reports what is missing.
  }
}

/** The header's account button: the sign-in form when signed out, else the account menu. */
export function AccountButton() {
  const client = useMemo(() => nativeProofClient(invoke), []);
  const [account, setAccount] = useState<ProofAccount | null>(currentAccount);
  const [menuOpen, setMenuOpen] = useState(false);
  const [signingIn, setSigningIn] = useState(false);
  const root = useRef<HTMLDivElement>(null);

  useEffect(() => subscribeAccount(setAccount), []);
  useEffect(() => {
    if (hasNative() && !migration) migration = migrateStoredToken(client).then(() => forgetLostToken(client)).then(() => setAccount(currentAccount()));
  }, [client]);
  useEffect(() => {
    if (!menuOpen) return;
    const close = (e: MouseEvent) => {
      if (!root.current?.contains(e.target as Node)) setMenuOpen(false);
    };
    window.addEventListener('mousedown', close);
    return () => window.removeEventListener('mousedown', close);
  }, [menuOpen]);

  return (
    <div className="account-menu-root" ref={root}>
      <button
        type="button"
        className="btn"
        title="Account"
        aria-haspopup={account ? 'menu' : 'dialog'}
        onClick={() => (account ? setMenuOpen((open) => !open) : setSigningIn(true))}
      >
        {accountButtonLabel(account)}
      </button>
      {account && menuOpen && (
        <div className="account-menu" role="menu">
          <div className="account-menu-name">{account.name || 'Signed in'}</div>
          <div className="account-menu-email">{account.email}</div>
          <button
            type="button"
            role="menuitem"
            className="account-menu-item"
            onClick={() => {
              setMenuOpen(false);
              void signOut(client);
            }}
          >
            Sign out
          </button>
        </div>
      )}
      {signingIn && <SignInDialog client={client} onClose={() => setSigningIn(false)} />}
    </div>
  );
}
