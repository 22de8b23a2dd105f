import { useState } from 'react';
import { Modal } from '../../shell/Modal';
import type { ProofClient } from './proofClient';
import { signIn } from './signIn';

/** The "Sign in" form in front of the application. */
export function SignInDialog({ client, onClose }: { client: ProofClient; onClose: () => void }) {
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const submit = async () => {
    setBusy(true);
    setError('');
    try {
      await signIn(client, email, password);
      onClose();
    } catch (message) {
      setError(typeof message === 'string' && message ? message : 'Sign in failed.');
      setBusy(false);
    }
  };
  return (
    <Modal width={380} onOverlayClick={onClose} labelledBy="sign-in-title" className="sign-in-dialog">
      <form
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <h2 id="sign-in-title" className="modal-title">
          Sign in
        </h2>
        <label className="sign-in-field">
          Email
          <input type="email" name="email" autoFocus required value={email} onChange={(e) => setEmail(e.target.value)} />
        </label>
        <label className="sign-in-field">
          Password
          <input type="password" name="password" placeholder="Your password" required value={password} onChange={(e) => setPassword(e.target.value)} />
        </label>
        <p className="sign-in-error" role="alert">
          {error}
        </p>
        <div className="modal-actions">
          <button type="submit" className="btn btn-accent" disabled={busy}>
            {busy ? 'Signing in…' : 'Sign In'}
          </button>
        </div>
      </form>
    </Modal>
  );
}
